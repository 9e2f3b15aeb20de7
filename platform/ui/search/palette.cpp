#include "ui/search/palette.h"

#include <algorithm>

namespace orvo_ui::search {

namespace {

// The resource address a result opens; results that are not actions keep their target.
std::string key_of(SearchResult const& result)
{
    auto address = result.action_address();
    return address ? address->resource : result.target;
}

} // namespace

Palette::Palette(widget::Clipboard* clipboard) : m_input(clipboard)
{
    m_input.set_multiline(false);
    m_input.set_placeholder("Search");
    m_input.set_text_style(TextStyle{.size = 16});
}

bool Palette::is_toggle(Event const& event)
{
    auto const* key = std::get_if<KeyDown>(&event);
    return key && key->key == Key::Character && key->character == U'k' && key->modifiers.ctrl && !key->modifiers.alt
        && !key->modifiers.shift && !key->modifiers.super;
}

void Palette::open(SearchProviders providers)
{
    m_providers = std::move(providers);
    m_open = true;
    m_error.reset();
    m_scroll = 0;
    m_input.set_text("");
    m_input.set_focused(true);
    requery();
}

void Palette::close()
{
    m_open = false;
    m_input.set_focused(false);
    m_providers.clear();
    m_rows.clear();
    m_groups.clear();
    m_shown.clear();
    m_next.clear();
    m_selected.reset();
    m_error.reset();
}

void Palette::set_query(std::string_view text)
{
    m_input.set_text(text);
    requery();
}

void Palette::requery()
{
    m_rows.clear();
    m_next.assign(m_providers.size(), std::nullopt);
    m_error.reset();
    for (std::size_t i = 0; i < m_providers.size(); ++i) {
        auto page = m_providers[i]->page(m_input.text(), 0, window, page_size);
        m_next[i] = std::move(page.next);
        append(std::move(page.results), i);
    }
    regroup();
    m_scroll = 0;
    m_row_rects.clear();
    m_selected = m_shown.empty() ? std::nullopt : std::optional<std::size_t>(0);
}

// The next page of every provider that has one. A provider whose catalog changed
// since the first page starts over, so no row is shown twice or missed.
void Palette::load_more()
{
    bool stale = false;
    std::optional<std::string> keep = m_selected ? std::optional(m_rows[m_shown[*m_selected]].key) : std::nullopt;
    for (std::size_t i = 0; i < m_providers.size(); ++i) {
        if (!m_next[i]) continue;
        if (!m_providers[i]->cursor_is_current(*m_next[i])) {
            stale = true;
            break;
        }
        auto const& cursor = *m_next[i];
        auto page = m_providers[i]->page(cursor.query, cursor.offset, cursor.window, cursor.page_size);
        m_next[i] = std::move(page.next);
        append(std::move(page.results), i);
    }
    if (stale) {
        requery();
        return;
    }
    regroup();
    for (std::size_t i = 0; keep && i < m_shown.size(); ++i)
        if (m_rows[m_shown[i]].key == *keep) m_selected = i;
}

void Palette::append(std::vector<SearchResult> results, std::size_t provider)
{
    for (auto& result : results) {
        auto key = key_of(result);
        m_rows.push_back({std::move(result), std::move(key), provider});
    }
}

// Groups appear in the order of their best row, so the best result leads the list.
void Palette::regroup()
{
    m_groups.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        auto const& name = m_rows[i].result.group;
        auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](auto const& g) { return g.name == name; });
        if (group == m_groups.end()) group = m_groups.insert(m_groups.end(), PaletteGroup{name, {}});
        group->rows.push_back(i);
    }
    m_shown.clear();
    for (auto const& group : m_groups) m_shown.insert(m_shown.end(), group.rows.begin(), group.rows.end());
}

void Palette::select(std::size_t index)
{
    if (m_shown.empty()) return;
    m_selected = std::min(index, m_shown.size() - 1);
    if (*m_selected + 1 == m_shown.size()
        && std::any_of(m_next.begin(), m_next.end(), [](auto const& n) { return n.has_value(); }))
        load_more();
    m_reveal_selection = true;
}

void Palette::move_selection(long delta)
{
    if (m_shown.empty()) return;
    long at = long(m_selected.value_or(0)) + delta;
    select(std::size_t(std::clamp(at, 0L, long(m_shown.size()) - 1)));
}

PaletteResponse Palette::choose(std::size_t shown_index)
{
    if (shown_index >= m_shown.size()) return {true, std::nullopt};
    auto const& row = m_rows[m_shown[shown_index]];
    auto address = row.result.action_address();
    if (!address) {
        m_error = "This result cannot be opened";
        return {true, std::nullopt};
    }
    auto resource = m_providers[row.provider]->resolve(*address);
    auto const* action = resource ? resource->action(address->action) : nullptr;
    if (!action) {
        m_error = "This result is no longer available";
        return {true, std::nullopt};
    }
    auto encoded = action->encode();
    if (!encoded || encoded->operation_type != orvo_actions::action::OperationType::View) {
        m_error = encoded ? "This result does not open a view" : encoded.error();
        return {true, std::nullopt};
    }
    return {true, std::move(encoded).value()};
}

void Palette::finish(OperationOutcome const& outcome)
{
    switch (outcome.kind) {
    case OperationOutcome::Kind::Handled: close(); break;
    case OperationOutcome::Kind::Error: m_error = outcome.error; break;
    case OperationOutcome::Kind::NotHandled: m_error = "Nothing here opens this result"; break;
    }
}

PaletteResponse Palette::handle_key(KeyDown const& key)
{
    switch (key.key) {
    case Key::Escape: close(); return {true, std::nullopt};
    case Key::Up: move_selection(-1); return {true, std::nullopt};
    case Key::Down: move_selection(1); return {true, std::nullopt};
    case Key::Tab: move_selection(key.modifiers.shift ? -1 : 1); return {true, std::nullopt};
    case Key::PageUp: move_selection(-8); return {true, std::nullopt};
    case Key::PageDown: move_selection(8); return {true, std::nullopt};
    case Key::Enter:
        if (!m_selected) return {true, std::nullopt};
        return choose(*m_selected);
    default: break;
    }
    m_input.handle_event(key);
    if (m_input.take_dirty()) requery();
    return {true, std::nullopt};
}

PaletteResponse Palette::handle_event(Event const& event)
{
    if (!m_open) return {};
    if (is_toggle(event)) {
        close();
        return {true, std::nullopt};
    }
    if (auto const* key = std::get_if<KeyDown>(&event)) return handle_key(*key);
    if (std::holds_alternative<TextInputEvent>(event) || std::holds_alternative<TextEditingEvent>(event)) {
        m_input.handle_event(event);
        if (m_input.take_dirty()) requery();
        return {true, std::nullopt};
    }
    return handle_pointer(event);
}

PaletteResponse Palette::handle_pointer(Event const& event)
{
    if (auto const* move = std::get_if<PointerMove>(&event)) {
        // Only a real move selects: rows sliding under a still pointer do not.
        if (m_pointer != move->position)
            if (auto row = row_at(move->position)) m_selected = *row;
        m_pointer = move->position;
        m_input.handle_event(event);
        return {true, std::nullopt};
    }
    if (auto const* wheel = std::get_if<Wheel>(&event)) {
        double step = wheel->unit == WheelUnit::Lines ? wheel->dy * 48 : wheel->dy;
        m_scroll = std::clamp(m_scroll - step, 0.0, std::max(0.0, m_content_height - m_list.height));
        return {true, std::nullopt};
    }
    if (auto const* down = std::get_if<PointerDown>(&event)) {
        if (!m_card.contains(down->position)) {
            close();
            return {true, std::nullopt};
        }
        if (down->button == MouseButton::Left)
            if (auto row = row_at(down->position)) {
                m_selected = *row;
                return choose(*row);
            }
        m_input.handle_event(event);
        return {true, std::nullopt};
    }
    m_input.handle_event(event);
    return {true, std::nullopt};
}

std::optional<std::size_t> Palette::row_at(Point p) const
{
    if (!m_list.contains(p)) return std::nullopt;
    double y = p.y - m_list.y + m_scroll;
    for (std::size_t i = 0; i < m_row_rects.size(); ++i)
        if (y >= m_row_rects[i].y && y < m_row_rects[i].bottom()) return i;
    return std::nullopt;
}

void Palette::keep_selection_visible()
{
    if (!m_selected || *m_selected >= m_row_rects.size()) return;
    auto const& row = m_row_rects[*m_selected];
    // The group's header stays in view above the first row of a group.
    double top = row.y - (*m_selected == 0 ? m_row_rects[0].y : 0);
    if (top < m_scroll) m_scroll = top;
    if (row.bottom() > m_scroll + m_list.height) m_scroll = row.bottom() - m_list.height;
}

} // namespace orvo_ui::search
