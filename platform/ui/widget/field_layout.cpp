#include "ui/widget/field_layout.h"

#include "ui/text/text_renderer.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>

namespace orvo_ui::widget {

namespace {

bool same_spans(std::vector<richtext::Span> const& a, std::vector<richtext::Span> const& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](auto const& x, auto const& y) {
        return x.start == y.start && x.end == y.end && x.underline == y.underline && x.color == y.color
            && x.background == y.background && x.weight == y.weight;
    });
}

std::size_t common_prefix(std::string_view a, std::string_view b)
{
    auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(ia - a.begin());
}

// The bytes both end with, not reaching into the first `head` of either.
std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t head)
{
    auto [ia, ib] = std::mismatch(a.rbegin(), a.rend() - static_cast<std::ptrdiff_t>(std::min(head, a.size())),
                                  b.rbegin(), b.rend() - static_cast<std::ptrdiff_t>(std::min(head, b.size())));
    return static_cast<std::size_t>(ia - a.rbegin());
}

} // namespace

void FieldLayout::update(TextRenderer& renderer, std::string_view text, std::vector<richtext::Span> const& spans,
                         TextStyle const& style)
{
    std::string key = layout_style_key(style);
    key += std::to_string(renderer.font_revision());
    bool const comparable = !m_lines_before.empty() && key == m_style_key && same_spans(spans, m_spans);
    if (comparable && text == m_text) return;
    std::size_t const head = comparable ? common_prefix(m_text, text) : 0;
    std::size_t const tail = comparable ? common_suffix(m_text, text, head) : 0;
    m_layout = LongTextLayout::reshape(std::move(m_layout), head, tail, renderer, text, spans, style);
    m_text.assign(text);
    m_spans = spans;
    m_style_key = std::move(key);
    m_lines_before.assign(1, 0);
    for (auto const& piece : m_layout.pieces())
        m_lines_before.push_back(m_lines_before.back() + piece.lines);
}

std::size_t FieldLayout::piece_holding(std::size_t offset) const
{
    auto const& pieces = m_layout.pieces();
    auto it = std::upper_bound(pieces.begin(), pieces.end(), offset,
                               [](std::size_t at, LongTextLayout::Piece const& p) { return at < p.end; });
    return std::min(static_cast<std::size_t>(it - pieces.begin()), pieces.size() - 1);
}

std::size_t FieldLayout::piece_at_y(double y) const
{
    auto const& pieces = m_layout.pieces();
    auto it = std::upper_bound(pieces.begin(), pieces.end(), y,
                               [](double at, LongTextLayout::Piece const& p) { return at < p.top + p.height; });
    return std::min(static_cast<std::size_t>(it - pieces.begin()), pieces.size() - 1);
}

Rect FieldLayout::cursor(std::size_t offset) const
{
    if (m_layout.pieces().empty()) return {0, 0, 0, m_layout.size().height};
    auto const& piece = m_layout.pieces()[piece_holding(offset)];
    PangoRectangle strong;
    pango_layout_get_cursor_pos(piece.layout.get(), static_cast<int>(offset - piece.start), &strong, nullptr);
    return {pango_units_to_double(strong.x), piece.top + pango_units_to_double(strong.y), 0,
            pango_units_to_double(strong.height)};
}

std::size_t FieldLayout::offset_at(Point p) const
{
    if (m_layout.pieces().empty()) return 0;
    auto const& piece = m_layout.pieces()[piece_at_y(p.y)];
    double const bottom = piece.height - 0.5; // within the piece's kept lines
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(piece.layout.get(), pango_units_from_double(p.x),
                             pango_units_from_double(std::clamp(p.y - piece.top, 0.0, std::max(bottom, 0.0))), &index,
                             &trailing);
    char const* base = m_text.c_str() + piece.start;
    auto offset = piece.start + static_cast<std::size_t>(g_utf8_offset_to_pointer(base + index, trailing) - base);
    return std::min(offset, piece.end);
}

std::pair<int, double> FieldLayout::line_and_x(std::size_t offset) const
{
    if (m_layout.pieces().empty()) return {0, 0};
    auto const at = piece_holding(offset);
    auto const& piece = m_layout.pieces()[at];
    int line = 0, x = 0;
    pango_layout_index_to_line_x(piece.layout.get(), static_cast<int>(offset - piece.start), FALSE, &line, &x);
    return {m_lines_before[at] + std::min(line, piece.lines - 1), pango_units_to_double(x)};
}

std::size_t FieldLayout::offset_on_line(int line, double x) const
{
    auto it = std::upper_bound(m_lines_before.begin(), m_lines_before.end() - 1, line);
    auto const at = static_cast<std::size_t>(it - m_lines_before.begin()) - 1;
    auto const& piece = m_layout.pieces()[at];
    PangoLayoutLine* row = pango_layout_get_line_readonly(piece.layout.get(), line - m_lines_before[at]);
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(row, pango_units_from_double(x), &index, &trailing);
    char const* base = m_text.c_str() + piece.start;
    auto offset = piece.start + static_cast<std::size_t>(g_utf8_offset_to_pointer(base + index, trailing) - base);
    return std::min(offset, piece.end);
}

void FieldLayout::paint_range_background(cairo_t* cr, std::size_t start, std::size_t end, Point origin,
                                         Color const& color) const
{
    double clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
    cairo_clip_extents(cr, &clip_left, &clip_top, &clip_right, &clip_bottom);
    for (auto const& piece : m_layout.pieces()) {
        double const top = origin.y + piece.top;
        if (top > clip_bottom) break;
        if (top + piece.height < clip_top) continue;
        std::size_t from = std::max(start, piece.start), to = std::min(end, piece.end);
        if (from < to)
            richtext::paint_range_background(cr, piece.layout.get(), from - piece.start, to - piece.start,
                                             {origin.x, top}, color, 0, 2);
    }
}

} // namespace orvo_ui::widget
