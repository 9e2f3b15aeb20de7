/*
 * Keeps the timeline's per-message rows between frames. rebuild groups the messages, summarises
 * threads and gives each row its fixed part heights plus a body height. A measured body height is
 * reused when the id, text hash and mention flag match and neither the column width nor the fonts
 * changed. Other bodies get a character-count estimate until measure shapes them, which updates
 * the total and, for rows an earlier frame already used, m_correction. end_frame then marks every
 * row shown.
 */
#include "app/views/timeline_cache.h"

#include "app/views/attachment_card_rules.h"
#include "app/views/show_more.h"
#include "ui/text/rich_text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace chat::views {

namespace {

constexpr double body_size = 15;
// Inter at the body size averages about half an em per character.
constexpr double estimated_char_width = body_size / 2;

orvo_ui::TextStyle body_style(double width)
{
    orvo_ui::TextStyle style;
    style.size = body_size;
    style.width = width;
    return style;
}

// Only the ranges affect shaping, so no colours are set here.
std::vector<orvo_ui::richtext::Span> mention_spans(Message const& message, std::string_view shown)
{
    std::vector<orvo_ui::richtext::Span> spans;
    for (auto const& range : styled_mentions(shown, message.mentions))
        spans.push_back({.start = range.start, .end = range.end});
    return spans;
}

// What was measured: the shown part of the body and whether a "Show more" line follows it.
std::size_t shown_hash(ShownBody const& shown)
{
    // Mixing in a fixed constant when a "Show more" line follows makes the same text hash
    // differently with and without it.
    return std::hash<std::string_view>{}(shown.text) ^ (shown.expandable ? 0x9e3779b97f4a7c15u : 0u);
}

} // namespace

// Each message with a parent adds to its parent's entry. Roots without replies get no entry.
// Participants are the first three distinct authors in message order: replies by A, B, A, C, D
// give A, B, C.
ThreadSummaries summarize_threads(std::span<Message const> messages)
{
    ThreadSummaries threads;
    for (auto const& message : messages) {
        if (!message.parent) continue;
        auto& summary = threads[*message.parent];
        ++summary.count;
        // The first reply sets latest_ts outright, so a zero default never wins a max.
        summary.latest_ts = summary.count == 1 ? message.ts : std::max(summary.latest_ts, message.ts);
        auto& people = summary.participants;
        if (people.size() < 3 && std::find(people.begin(), people.end(), message.author) == people.end())
            people.push_back(message.author);
    }
    return threads;
}

double reactions_row_height(double z) { return 28 * z; }

// Two 8-unit paddings around a 13-point line, never under 38.
double thread_bar_height(orvo_ui::TextRenderer& text) { return std::max(2 * 8 + text.line_height(13), 38.0); }

double author_line_height(orvo_ui::TextRenderer& text)
{
    return text.line_height(14.5, orvo_ui::FontWeight::Semibold);
}

// The span is compared by pointer and size, not content, so an in-place change is seen only
// through revision.
bool TimelineCache::inputs_changed(RowInputs const& in, orvo_ui::TextRenderer const& text) const
{
    return in.revision != m_revision || in.messages.data() != m_messages_data || in.messages.size() != m_messages_size
        || in.text_width != m_text_width || in.z != m_z || in.theme_line_height != m_theme_line_height
        || text.font_revision() != m_font_revision || (in.expanded ? in.expanded->revision() : 0) != m_expanded_revision
        || in.time_view.local != m_local_days;
}

void TimelineCache::update(RowInputs const& in, orvo_ui::TextRenderer& text)
{
    if (inputs_changed(in, text)) rebuild(in, text);
}

void TimelineCache::rebuild(RowInputs const& in, orvo_ui::TextRenderer& text)
{
    // Measured heights survive only while the column and the fonts stay; a new
    // column also makes every row new, so its change counts as growth.
    bool same_metrics = in.text_width == m_text_width && text.font_revision() == m_font_revision;
    m_text_width = in.text_width;
    m_font_revision = text.font_revision();
    m_z = in.z;
    m_theme_line_height = in.theme_line_height;
    m_revision = in.revision;
    m_expanded_revision = in.expanded ? in.expanded->revision() : 0;
    m_show_more_height = show_more_height(text);
    m_messages_data = in.messages.data();
    m_messages_size = in.messages.size();
    m_body_line_height = text.line_height(body_size);
    m_author_line_height = author_line_height(text);
    m_threads = summarize_threads(in.messages);

    m_local_days = in.time_view.local;
    auto grouped = group_messages(in.messages, in.time_view);
    std::vector<Row> rows;
    rows.reserve(grouped.size());
    m_total = 0;
    m_all_shown = true;
    for (auto const& entry : grouped) {
        auto const& message = *entry.message;
        Row row;
        row.message = &message;
        row.row.message_id = message.id;
        row.row.first_in_group = entry.first_in_group;
        if (entry.new_day) row.row.divider_height = day_band_height;
        if (entry.first_in_group) row.row.header_height = m_author_line_height;
        if (message.attachment) row.row.attachment_height = card_height(*message.attachment, in.text_width, in.z);
        if (!message.reactions.empty()) row.row.reactions_height = reactions_row_height(in.z) + 6;
        if (message.edited) row.row.edited_height = std::max(in.theme_line_height, 18.0);
        if (m_threads.contains(message.id)) row.row.thread_height = 46 * in.z;
        row.expanded = in.expanded && in.expanded->contains(message.id);
        row.text_hash = shown_hash(shown_body(message.text, row.expanded));
        row.rich = !message.mentions.empty();

        // When the width or fonts changed, no old row is looked up, so every row starts unmeasured
        // and unshown.
        auto before = same_metrics ? m_index.find(message.id) : m_index.end();
        if (before != m_index.end()) {
            auto const& old = m_rows[before->second];
            // The shown flag carries over even when the old height cannot be reused.
            row.shown = old.shown;
            if (old.measured && old.text_hash == row.text_hash && old.rich == row.rich) {
                row.row.body_height = old.row.body_height;
                row.measured = true;
            } else if (old.measured) {
                // An edited text that was on screen is measured again at once, so its change counts as growth.
                row.row.body_height = measure_body(row, text);
                row.measured = true;
            }
        }
        // An empty text counts as measured, since its body height is 0 either way.
        if (!row.measured) {
            row.measured = message.text.empty();
            row.row.body_height = estimate_body(row);
        }
        m_all_shown = m_all_shown && row.shown;
        m_total += row_height(row.row);
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    // Filled only once the rows sit in m_rows, because its keys view each stored row's message_id.
    m_index.clear();
    m_index.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) m_index.emplace(m_rows[i].row.message_id, i);
    // Pending corrections are dropped, so the rebuild's height change is judged as growth.
    m_correction = 0;
}

std::optional<std::size_t> TimelineCache::index_of(std::string_view message_id) const
{
    auto it = m_index.find(message_id);
    if (it == m_index.end()) return std::nullopt;
    return it->second;
}

// Measures the same shown part that drawing uses. Plain text goes through text.measure, and text
// with mentions goes through rich-text shaping. The "Show more" line is added when the body is
// cut.
double TimelineCache::measure_body(Row const& row, orvo_ui::TextRenderer& text) const
{
    auto const& message = *row.message;
    if (message.text.empty()) return 0;
    auto shown = shown_body(message.text, row.expanded);
    double more = shown.expandable ? m_show_more_height : 0;
    if (message.mentions.empty()) return text.measure(shown.text, body_style(m_text_width)).height + more;
    return orvo_ui::richtext::RichTextLayout::shape(text, shown.text, mention_spans(message, shown.text),
                                                    body_style(m_text_width)).height() + more;
}

// Counts UTF-8 code points, skipping continuation bytes, and wraps each newline-separated run at
// per_line. Every run, even an empty one, takes at least one line. At width 300, per_line is 40,
// so 90 characters, a newline and 10 more give 3 + 1 = 4 lines.
double TimelineCache::estimate_body(Row const& row) const
{
    auto const& message = *row.message;
    if (message.text.empty()) return 0;
    auto shown = shown_body(message.text, row.expanded);
    // At least one character per line, so a tiny width never divides by zero.
    double per_line = std::max(1.0, std::floor(m_text_width / estimated_char_width));
    double lines = 0, run = 0;
    for (unsigned char c : shown.text) {
        if (c == '\n') {
            lines += std::max(1.0, std::ceil(run / per_line));
            run = 0;
        } else if ((c & 0xC0) != 0x80) {
            ++run;
        }
    }
    lines += std::max(1.0, std::ceil(run / per_line));
    return lines * m_body_line_height + (shown.expandable ? m_show_more_height : 0);
}

// A measured row is left alone. Otherwise the difference from the estimate goes into m_total, and
// into m_correction only when an earlier frame already used the estimate.
void TimelineCache::measure(std::size_t i, orvo_ui::TextRenderer& text)
{
    auto& row = m_rows[i];
    if (row.measured) return;
    double before = row_height(row.row);
    row.row.body_height = measure_body(row, text);
    row.measured = true;
    double change = row_height(row.row) - before;
    m_total += change;
    if (row.shown) m_correction += change;
}

// Returns the accumulated correction and resets it to zero.
double TimelineCache::take_correction() { return std::exchange(m_correction, 0.0); }

void TimelineCache::end_frame()
{
    // Once every row is shown, the loop is skipped.
    if (m_all_shown) return;
    for (auto& row : m_rows) row.shown = true;
    m_all_shown = true;
}

} // namespace chat::views
