#include "ui/text/long_text.h"

#include "ui/paint/painter.h"
#include "ui/text/text_renderer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <optional>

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

// Whether Pango may break a line anywhere inside text[from, to) other than at `from`.
bool has_break_opportunity(std::string_view text, std::size_t from, std::size_t to)
{
    auto const* chars = text.data() + from;
    int const length = static_cast<int>(to - from);
    int const count = static_cast<int>(g_utf8_strlen(chars, length)) + 1;
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(count));
    pango_get_log_attrs(chars, length, -1, pango_language_get_default(), attrs.data(), count);
    for (int i = 1; i + 1 < count; ++i)
        if (attrs[static_cast<std::size_t>(i)].is_line_break) return true;
    return false;
}

// Where a line that cannot break at a word boundary ends: before the first
// character that reaches past `width` (but never before its first character),
// or nullopt when the window [from, to) does not fill the line. Pango breaks
// such a word by shaping the rest of it again for every line, so one line of
// it is measured here, unwrapped, instead.
std::optional<std::size_t> forced_break(TextRenderer& renderer, std::string_view text, std::size_t from,
                                        std::size_t to, std::vector<richtext::Span> const& spans, TextStyle style)
{
    double const width = style.width;
    style.width = 0;
    auto layout = window_layout(renderer, text, from, to, spans, style);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    if (pango_units_to_double(logical.width) <= width) return std::nullopt;
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout.get(), pango_units_from_double(width), 0, &index, &trailing);
    auto cut = from + static_cast<std::size_t>(index);
    return cut > from ? cut : next_char_start(text, from);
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

void LongTextLayout::append(Piece piece)
{
    Size const extent = kept_extent(piece.layout.get(), piece.lines);
    piece.top = m_size.height;
    piece.height = extent.height;
    piece.width = extent.width;
    m_size.width = std::max(m_size.width, extent.width);
    m_size.height += extent.height;
    m_pieces.push_back(std::move(piece));
}

LongTextLayout LongTextLayout::shape(TextRenderer& renderer, std::string_view text,
                                     std::vector<richtext::Span> const& spans, TextStyle const& style)
{
    return reshape({}, 0, 0, renderer, text, spans, style);
}

LongTextLayout LongTextLayout::reshape(LongTextLayout before, std::size_t same_head, std::size_t same_tail,
                                       TextRenderer& renderer, std::string_view text,
                                       std::vector<richtext::Span> const& spans, TextStyle const& style)
{
    // Where the shared tail starts in the old text, and how far it moved.
    std::size_t const tail_start = before.m_text_size - std::min(same_tail, before.m_text_size);
    auto const shift = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(before.m_text_size);
    auto const& old_pieces = before.m_pieces;
    LongTextLayout out;
    out.m_spans = spans;
    out.m_text_size = text.size();
    for (auto const& piece : old_pieces) {
        // The last piece kept its last line because the text ended there.
        if (piece.shaped_end > same_head || piece.shaped_end >= before.m_text_size) break;
        out.m_size.width = std::max(out.m_size.width, piece.width);
        out.m_size.height = piece.top + piece.height;
        out.m_pieces.push_back(piece);
    }
    std::size_t pos = out.m_pieces.empty() ? 0 : out.m_pieces.back().end;
    if (style.width <= 0 && pos < text.size()) {
        Piece piece;
        piece.start = pos;
        piece.end = piece.shaped_end = text.size();
        piece.layout = window_layout(renderer, text, pos, text.size(), spans, style);
        piece.lines = pango_layout_get_line_count(piece.layout.get());
        out.append(std::move(piece));
        pos = text.size();
    }
    std::size_t const window = window_bytes(style);
    while (pos < text.size()) {
        // A line starting where one of the old text's started, within the shared
        // tail, breaks as it did from there on.
        auto const old_pos = static_cast<std::ptrdiff_t>(pos) - shift;
        if (style.width > 0 && old_pos >= static_cast<std::ptrdiff_t>(tail_start) && old_pos > 0) {
            auto same = std::lower_bound(old_pieces.begin(), old_pieces.end(), static_cast<std::size_t>(old_pos),
                                         [](Piece const& p, std::size_t at) { return p.start < at; });
            if (same != old_pieces.end() && same->start == static_cast<std::size_t>(old_pos)) {
                double const moved = out.m_size.height - same->top;
                for (auto it = same; it != old_pieces.end(); ++it) {
                    Piece piece = *it;
                    piece.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.start) + shift);
                    piece.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.end) + shift);
                    piece.shaped_end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.shaped_end) + shift);
                    piece.top += moved;
                    out.m_size.width = std::max(out.m_size.width, piece.width);
                    out.m_pieces.push_back(std::move(piece));
                }
                out.m_size.height = out.m_pieces.back().top + out.m_pieces.back().height;
                break;
            }
        }
        Piece piece;
        piece.start = pos;
        for (std::size_t want = window;; want *= 2) {
            std::size_t end = char_start_at_or_before(text, std::min(text.size(), pos + want));
            if (end <= pos) end = next_char_start(text, pos);
            if (!has_break_opportunity(text, pos, end)) {
                // A third of a window is about one line of the narrowest glyphs.
                auto near = char_start_at_or_before(text, std::min(end, pos + std::max(want / 3, std::size_t {1})));
                auto cut = near > pos && near < end ? forced_break(renderer, text, pos, near, spans, style) : std::nullopt;
                if (!cut) cut = forced_break(renderer, text, pos, end, spans, style);
                piece.shaped_end = end; // a break opportunity anywhere in the window would change the choice
                if (!cut && end < text.size()) continue; // the word goes on past this window
                if (cut) {
                    TextStyle unwrapped = style;
                    unwrapped.width = 0;
                    piece.layout = window_layout(renderer, text, pos, *cut, spans, unwrapped);
                    piece.end = *cut;
                    piece.lines = 1;
                    break;
                }
            }
            piece.layout = window_layout(renderer, text, pos, end, spans, style);
            piece.shaped_end = end;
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
        pos = piece.end;
        out.append(std::move(piece));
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
