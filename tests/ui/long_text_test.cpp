// Long wrapped text set a window at a time breaks into the same lines as one
// Pango layout of the whole text, and draws only what the clip shows.
#include "ui/text/long_text.h"
#include "ui/text/rich_text.h"
#include "ui/text/text_renderer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

using namespace orvo_ui;

namespace {

TextStyle body(double width)
{
    TextStyle s;
    s.size = 15;
    s.width = width;
    return s;
}

std::string repeat(std::string_view unit, std::size_t bytes)
{
    std::string out;
    while (out.size() < bytes) out += unit;
    return out;
}

// Byte offsets where each line of the text starts, as one layout breaks it.
std::vector<int> single_layout_line_starts(TextRenderer& text, std::string const& s, TextStyle const& style)
{
    auto layout = text.make_layout(s, style);
    std::vector<int> starts;
    for (int i = 0; i < pango_layout_get_line_count(layout.get()); ++i)
        starts.push_back(pango_layout_get_line_readonly(layout.get(), i)->start_index);
    return starts;
}

std::vector<int> piecewise_line_starts(LongTextLayout const& layout)
{
    std::vector<int> starts;
    for (auto const& piece : layout.pieces())
        for (int i = 0; i < piece.lines; ++i)
            starts.push_back(int(piece.start) + pango_layout_get_line_readonly(piece.layout.get(), i)->start_index);
    return starts;
}

} // namespace

TEST(LongText, BreaksLinesAsOneLayoutWould)
{
    TextRenderer text;
    struct Case {
        char const* what;
        std::string text;
        double width;
    } const cases[] = {
        {"one word, wrapped anywhere", std::string(3000, 'x'), 400},
        {"prose", repeat("the overlay grid snaps to the call card when dragged back ", 3000), 520},
        {"short paragraphs", repeat("a line of its own\n", 2000), 300},
        {"blank lines and a trailing line feed", repeat("para\n\n", 1500) + "end\n", 300},
        {"multi-byte characters", repeat("naïve café 日本語 🚀 ", 2500), 240},
        {"a narrow column", repeat("words of medium size ", 1500), 60},
    };
    for (auto const& c : cases) {
        auto layout = LongTextLayout::shape(text, c.text, {}, body(c.width));
        ASSERT_FALSE(layout.pieces().empty()) << c.what;
        EXPECT_GT(layout.pieces().size(), 1u) << c.what << ": the text should need several windows";
        EXPECT_EQ(layout.pieces().front().start, 0u) << c.what;
        EXPECT_EQ(layout.pieces().back().end, c.text.size()) << c.what;
        for (std::size_t i = 1; i < layout.pieces().size(); ++i)
            EXPECT_EQ(layout.pieces()[i].start, layout.pieces()[i - 1].end) << c.what;
        EXPECT_EQ(piecewise_line_starts(layout), single_layout_line_starts(text, c.text, body(c.width))) << c.what;
        auto whole = text.make_layout(c.text, body(c.width));
        PangoRectangle logical;
        pango_layout_get_extents(whole.get(), nullptr, &logical);
        EXPECT_NEAR(layout.size().height, pango_units_to_double(logical.height), 0.5) << c.what;
    }
}

TEST(LongText, RendererSetsLongWrappedTextInPieces)
{
    TextRenderer text;
    std::string word(5000, 'w');
    EXPECT_TRUE(sets_as_long_text(word, body(300)));
    EXPECT_FALSE(sets_as_long_text(word, body(0))) << "unwrapped text is one line";
    TextStyle cut = body(300);
    cut.overflow = TextOverflow::Ellipsis;
    EXPECT_FALSE(sets_as_long_text(word, cut)) << "an ellipsized line shapes only what fits";
    EXPECT_FALSE(sets_as_long_text(std::string(long_text_bytes - 1, 'w'), body(300)));

    auto rich = richtext::RichTextLayout::shape(text, word, {{.start = 10, .end = 20, .color = Color::rgb(0xFF0000)}},
                                                body(300));
    ASSERT_NE(rich.long_layout(), nullptr);
    EXPECT_EQ(rich.pango_layout(), nullptr);
    EXPECT_DOUBLE_EQ(text.measure(word, body(300)).height, rich.height());
    EXPECT_GT(rich.height(), 40 * text.line_height(15)) << "5,000 w's wrap onto many lines at 300 px";
}

TEST(LongText, DrawsTheLinesTheClipShows)
{
    TextRenderer text;
    std::string word(20000, 'm');
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 200);
    auto* cr = cairo_create(surface);
    auto count_ink = [&] {
        cairo_surface_flush(surface);
        int inked = 0;
        auto* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) inked += data[y * cairo_image_surface_get_stride(surface) + 4 * x + 3] != 0;
        return inked;
    };
    // Scrolled far down: only the pieces crossing the surface paint anything.
    auto layout = LongTextLayout::shape(text, word, {}, body(300));
    layout.draw(cr, {0, -layout.size().height / 2}, Color::rgb(0x000000));
    EXPECT_GT(count_ink(), 2000) << "the middle of the text covers the surface";
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(LongText, ReshapingAfterAnEditBreaksAsAFreshShape)
{
    TextRenderer text;
    struct Case {
        char const* what;
        std::string before;
        std::size_t at;       // where the edit happens
        std::size_t removed;  // bytes removed there
        std::string inserted;
    } const cases[] = {
        {"typing at the end of a word", std::string(6000, 'x'), 6000, 0, "y"},
        {"typing in the middle of a word", std::string(6000, 'x'), 3000, 0, "yy"},
        {"a space splits the long word", std::string(6000, 'x'), 2500, 0, " "},
        {"deleting in prose", repeat("the card snaps back when dragged ", 8000), 4000, 7, ""},
        {"a line feed at the start", repeat("words words ", 7000), 0, 0, "\n"},
        {"a word typed early in prose", repeat("a line of prose that wraps ", 9000), 100, 0, "extra "},
    };
    for (auto const& c : cases) {
        auto const before = LongTextLayout::shape(text, c.before, {}, body(300));
        std::string after = c.before;
        after.replace(c.at, c.removed, c.inserted);
        auto reshaped = LongTextLayout::reshape(before, c.at, c.before.size() - c.at - c.removed, text, after, {},
                                                body(300));
        auto fresh = LongTextLayout::shape(text, after, {}, body(300));
        EXPECT_EQ(piecewise_line_starts(reshaped), piecewise_line_starts(fresh)) << c.what;
        EXPECT_EQ(piecewise_line_starts(fresh), single_layout_line_starts(text, after, body(300))) << c.what;
        EXPECT_NEAR(reshaped.size().height, fresh.size().height, 0.01) << c.what;
        EXPECT_EQ(reshaped.pieces().back().end, after.size()) << c.what;
    }
}
