#pragma once

// The shaped text of a text field, set a window at a time (LongTextLayout) so a
// field holding tens of thousands of characters stays quick to edit. Answers
// what the field asks of its layout (caret positions, hit testing, lines)
// across the pieces, in layout coordinates (pixels from the text's top left).
// Reshaping keeps the pieces that lie wholly before the first changed byte.

#include "ui/core/geometry.h"
#include "ui/text/long_text.h"
#include "ui/text/rich_text.h"

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvo_ui::widget {

class FieldLayout {
public:
    // Shapes `text` (unless it, the spans and the style are what is shaped already).
    void update(TextRenderer& renderer, std::string_view text, std::vector<richtext::Span> const& spans,
                TextStyle const& style);

    Size size() const { return m_layout.size(); }
    // The caret before byte `offset`.
    Rect cursor(std::size_t offset) const;
    // The byte nearest to a point.
    std::size_t offset_at(Point p) const;
    // The line holding byte `offset`, counted over the whole text, and the caret's x there.
    std::pair<int, double> line_and_x(std::size_t offset) const;
    int line_count() const { return m_lines_before.empty() ? 0 : m_lines_before.back(); }
    // The byte nearest to `x` on a line.
    std::size_t offset_on_line(int line, double x) const;

    void draw(cairo_t* cr, Point origin, Color const& color) const { m_layout.draw(cr, origin, color); }
    void paint_range_background(cairo_t* cr, std::size_t start, std::size_t end, Point origin,
                                Color const& color) const;

private:
    std::size_t piece_holding(std::size_t offset) const;
    std::size_t piece_at_y(double y) const;

    std::string m_text;
    std::vector<richtext::Span> m_spans;
    std::string m_style_key;
    LongTextLayout m_layout;
    std::vector<int> m_lines_before; // lines of the pieces before each piece; one more entry: the total
};

} // namespace orvo_ui::widget
