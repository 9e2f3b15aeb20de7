#include "ui/text/long_text.h"

#include "ui/paint/painter.h"
#include "ui/text/text_renderer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace orvo_ui {

namespace {

std::size_t char_start_at_or_before(std::string_view text, std::size_t offset)
{
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
    return offset;
}

std::size_t next_char_start(std::string_view text, std::size_t offset)
{
    ++offset;
    while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) ++offset;
    return offset;
}

// About three lines of the narrowest glyphs: each window costs its length times
// its line count, so a window holds few lines, yet enough that most of it is kept.
std::size_t window_bytes(TextStyle const& style)
{
    double narrow_glyph = std::max(style.size, 1.0) / 4;
    return std::clamp(static_cast<std::size_t>(3 * style.width / narrow_glyph), std::size_t {128}, std::size_t {4096});
}

std::shared_ptr<PangoLayout> window_layout(TextRenderer& renderer, std::string_view text, std::size_t from,
                                           std::size_t to, std::vector<richtext::Span> const& spans,
                                           TextStyle const& style)
{
    auto layout = renderer.make_layout(text.substr(from, to - from), style);
    PangoAttrList* attrs = richtext::span_attributes(spans, from, to);
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);
    return layout;
}

// Height and width of the first `lines` lines of `layout`.
Size kept_extent(PangoLayout* layout, int lines)
{
    Size size;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    do {
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        if (index == lines) {
            size.height = pango_units_to_double(top);
            break;
        }
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        size.width = std::max(size.width, pango_units_to_double(logical.x + logical.width));
        size.height = pango_units_to_double(bottom);
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return size;
}

} // namespace

bool sets_as_long_text(std::string_view text, TextStyle const& style)
{
    return text.size() >= long_text_bytes && style.width > 0 && style.overflow == TextOverflow::Wrap;
}

LongTextLayout LongTextLayout::shape(TextRenderer& renderer, std::string_view text,
                                     std::vector<richtext::Span> const& spans, TextStyle const& style)
{
    LongTextLayout out;
    out.m_spans = spans;
    std::size_t const window = window_bytes(style);
    std::size_t pos = 0;
    while (pos < text.size()) {
        Piece piece;
        piece.start = pos;
        for (std::size_t want = window;; want *= 2) {
            std::size_t end = char_start_at_or_before(text, std::min(text.size(), pos + want));
            if (end <= pos) end = next_char_start(text, pos);
            piece.layout = window_layout(renderer, text, pos, end, spans, style);
            int lines = pango_layout_get_line_count(piece.layout.get());
            if (end == text.size()) {
                piece.end = end;
                piece.lines = lines;
                break;
            }
            // The last line may continue past the window: it starts the next one.
            if (lines >= 2) {
                auto last = static_cast<std::size_t>(
                    pango_layout_get_line_readonly(piece.layout.get(), lines - 1)->start_index);
                // A window ending in a line feed has an empty last line after it, which the next window starts.
                // Pango replaces invalid UTF-8, so its offsets may not be ours: keep the window whole then.
                bool ours = last > 0 && last <= end - pos
                    && (last == end - pos || (static_cast<unsigned char>(text[pos + last]) & 0xC0) != 0x80);
                piece.lines = ours ? lines - 1 : lines;
                piece.end = ours ? pos + last : end;
                break;
            }
        }
        Size extent = kept_extent(piece.layout.get(), piece.lines);
        piece.top = out.m_size.height;
        piece.height = extent.height;
        out.m_size.width = std::max(out.m_size.width, extent.width);
        out.m_size.height += extent.height;
        pos = piece.end;
        out.m_pieces.push_back(std::move(piece));
    }
    if (out.m_pieces.empty()) out.m_size.height = renderer.line_height(style.size, style.weight);
    return out;
}

void LongTextLayout::draw(cairo_t* cr, Point origin, Color const& color) const
{
    double clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
    cairo_clip_extents(cr, &clip_left, &clip_top, &clip_right, &clip_bottom);
    cairo_save(cr);
    for (Piece const& piece : m_pieces) {
        double top = origin.y + piece.top;
        if (top > clip_bottom) break;
        if (top + piece.height < clip_top) continue;
        Point at {origin.x, top};
        for (auto const& span : m_spans) {
            std::size_t from = std::max(span.start, piece.start), to = std::min(span.end, piece.end);
            if (span.background && from < to)
                richtext::paint_range_background(cr, piece.layout.get(), from - piece.start, to - piece.start, at,
                                                 *span.background);
        }
        set_source(cr, color);
        PangoLayoutIter* iter = pango_layout_get_iter(piece.layout.get());
        for (int line = 0; line < piece.lines; ++line) {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            cairo_move_to(cr, at.x + pango_units_to_double(logical.x),
                          at.y + pango_units_to_double(pango_layout_iter_get_baseline(iter)));
            pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
            if (!pango_layout_iter_next_line(iter)) break;
        }
        pango_layout_iter_free(iter);
    }
    cairo_restore(cr);
}

} // namespace orvo_ui
