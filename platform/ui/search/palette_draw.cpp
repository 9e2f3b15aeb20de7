// The palette's geometry and painting: a card centred near the top of the
// window over a scrim, the query field, the grouped results and a hint line.

#include "ui/search/palette.h"

#include "ui/paint/surface.h"

#include <algorithm>
#include <cmath>

namespace orvo_ui::search {

namespace {

constexpr double card_max_width = 640;
constexpr double card_radius = 14;
constexpr double input_height = 56;
constexpr double footer_height = 34;
constexpr double header_height = 30;
constexpr double row_height = 50;
constexpr double single_line_row_height = 38;
constexpr double empty_height = 72;
constexpr double list_max_height = 440;
constexpr double row_inset = 8;

// The magnifier left of the query.
void draw_search_glyph(Painter& painter, Point center, Color color)
{
    painter.ring({center.x - 1.5, center.y - 1.5}, 6, 1.8, color);
    painter.line({center.x + 2.8, center.y + 2.8}, {center.x + 7, center.y + 7}, 1.8, color);
}

// Rows are one line each: line breaks in a title or detail read as spaces.
std::string one_line(std::string_view text)
{
    std::string out(text);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return out;
}

} // namespace

void Palette::layout(Size window)
{
    double width = std::max(0.0, std::min(card_max_width, window.width - 48));
    double top = std::clamp(window.height * 0.14, 16.0, 120.0);

    m_row_rects.clear();
    m_headers.clear();
    double y = 0;
    for (auto const& group : m_groups) {
        m_headers.emplace_back(group.name, y);
        y += header_height;
        for (auto row : group.rows) {
            double h = m_rows[row].result.detail ? row_height : single_line_row_height;
            m_row_rects.push_back({row_inset, y, width - 2 * row_inset, h});
            y += h;
        }
    }
    m_content_height = m_shown.empty() ? 0 : y + row_inset;
    double room = std::max(0.0, window.height - top - input_height - footer_height - 24);
    double list_height = std::min({m_shown.empty() ? empty_height : m_content_height, list_max_height, room});
    m_card = {std::round((window.width - width) / 2), top, width, input_height + list_height + footer_height};
    m_input_rect = {m_card.x + 48, m_card.y + 16, width - 64, input_height - 30};
    m_list = {m_card.x, m_card.y + input_height, width, list_height};
    m_scroll = std::clamp(m_scroll, 0.0, std::max(0.0, m_content_height - m_list.height));
}

void Palette::draw(Painter& painter)
{
    if (!m_open) return;
    layout(painter.size());
    if (m_reveal_selection) keep_selection_visible();
    m_reveal_selection = false;
    auto const& theme = painter.theme();

    painter.scrim();
    surface::shadow(painter, m_card, card_radius, {.blur = 24, .offset_y = 10, .strength = 1.2});
    surface::card(painter, m_card, card_radius);
    surface::soft_outline(painter, m_card, card_radius);

    draw_search_glyph(painter, {m_card.x + 26, m_card.y + input_height / 2}, theme.muted_text);
    m_input.draw(painter, m_input_rect);
    surface::separator(painter, m_card.x, m_card.right(), m_list.y);

    {
        auto clip = painter.clip(m_list);
        if (m_shown.empty()) {
            painter.text_centered(m_input.text().empty() ? "Nothing to suggest yet" : "No results", m_list,
                                  {.size = 14, .color = theme.muted_text});
        }
        double origin = m_list.y - m_scroll;
        for (auto const& [name, y] : m_headers) {
            if (origin + y + header_height < m_list.y || origin + y > m_list.bottom()) continue;
            painter.text(name, {m_card.x + 20, origin + y + 10},
                         {.size = 12, .weight = FontWeight::Semibold, .color = theme.muted_text});
        }
        for (std::size_t i = 0; i < m_row_rects.size(); ++i) {
            Rect r = m_row_rects[i];
            r.x += m_card.x;
            r.y += origin;
            if (r.bottom() < m_list.y || r.y > m_list.bottom()) continue;
            auto const& result = m_rows[m_shown[i]].result;
            bool selected = m_selected == i;
            if (selected) painter.fill_rounded(r, 8, theme.accent_lift(1.0));
            double text_width = r.width - 24 - (selected ? 56 : 0);
            double title_y = result.detail ? r.y + 7 : r.y + 9;
            painter.text(one_line(result.title), {r.x + 12, title_y},
                         {.size = 14, .weight = FontWeight::Medium, .color = theme.text, .width = text_width,
                          .overflow = TextOverflow::Ellipsis});
            if (result.detail)
                painter.text(one_line(*result.detail), {r.x + 12, r.y + 27},
                             {.size = 12, .color = theme.muted_text, .width = text_width, .overflow = TextOverflow::Ellipsis});
            if (selected) {
                // Results with code 83 go to a conversation; the rest open in place.
                std::string_view hint = result.code == 83 ? "Jump ↵" : "Open ↵";
                TextStyle style{.size = 12, .color = theme.muted_text};
                double w = painter.measure(hint, style).width;
                painter.text(hint, {r.right() - 12 - w, r.y + r.height / 2 - 8}, style);
            }
        }
    }

    double footer_top = m_card.bottom() - footer_height;
    surface::separator(painter, m_card.x, m_card.right(), footer_top);
    if (m_error) {
        painter.text(*m_error, {m_card.x + 20, footer_top + 9},
                     {.size = 12, .color = theme.danger, .width = m_card.width - 40, .overflow = TextOverflow::Ellipsis});
    } else {
        painter.text("↑↓ to move   ↵ to open   esc to close", {m_card.x + 20, footer_top + 9},
                     {.size = 12, .color = theme.muted_text});
        for (auto const& provider : m_providers)
            if (auto notice = provider->notice()) {
                TextStyle style{.size = 12, .color = theme.muted_text};
                painter.text(*notice, {m_card.right() - 20 - painter.measure(*notice, style).width, footer_top + 9}, style);
                break;
            }
    }
}

} // namespace orvo_ui::search
