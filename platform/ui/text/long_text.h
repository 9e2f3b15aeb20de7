#pragma once

// Long wrapped text, shaped a window at a time. Pango breaks a paragraph into
// lines in time that grows with the paragraph's length times its line count,
// so one layout of a few thousand characters without a line feed takes
// seconds. Here each window of the text is laid out on its own; its complete
// lines are kept and the next window starts where its last line started. Line
// breaking is greedy, so the lines come out as one layout of the whole text
// would break them, in time that grows with the length alone.

#include "ui/core/geometry.h"
#include "ui/text/rich_text.h"
#include "ui/text/text_style.h"

#include <cairo.h>
#include <pango/pango.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace orvo_ui {

class TextRenderer;

// Wrapped text this long or longer is set in windows.
constexpr std::size_t long_text_bytes = 1024;
bool sets_as_long_text(std::string_view text, TextStyle const& style);

class LongTextLayout {
public:
    struct Piece {
        std::size_t start = 0; // bytes of the whole text this piece shows, end exclusive
        std::size_t end = 0;
        std::shared_ptr<PangoLayout> layout; // its text begins at `start` and may run past `end`
        std::size_t shaped_end = 0;          // ... up to here
        int lines = 0;                       // the first `lines` lines of `layout` are shown
        double top = 0;                      // from the top of the whole text
        double height = 0;
        double width = 0;
    };

    // `spans` as for RichTextLayout: those outside the text or splitting a character are ignored.
    // Unwrapped text (no width) is one piece.
    static LongTextLayout shape(TextRenderer& renderer, std::string_view text,
                                std::vector<richtext::Span> const& spans, TextStyle const& style);
    // The same after an edit, from `before` (shaped with the same spans and
    // style) and the lengths of the head and the tail that `text` shares with
    // the text `before` was shaped from: the pieces shaped from the head are
    // kept, and once a line starts where one of `before` started within the
    // tail, the rest of `before` is kept too, moved.
    static LongTextLayout reshape(LongTextLayout before, std::size_t same_head, std::size_t same_tail,
                                  TextRenderer& renderer, std::string_view text,
                                  std::vector<richtext::Span> const& spans, TextStyle const& style);

    Size size() const { return m_size; }
    std::vector<Piece> const& pieces() const { return m_pieces; }

    // Paints span backgrounds, then the lines, in `color` where no span sets one.
    // Pieces outside the current clip are skipped.
    void draw(cairo_t* cr, Point origin, Color const& color) const;

private:
    // Places a shaped piece below the others: its top, height and width, and the size.
    void append(Piece piece);

    std::vector<Piece> m_pieces;
    std::vector<richtext::Span> m_spans;
    Size m_size;
    std::size_t m_text_size = 0;
};

} // namespace orvo_ui
