// The call stage's and the call card's geometry, as tables over the pure functions.

#include "app/views/call_card_layout.h"
#include "app/views/call_stage_layout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace chat::views;
using orvo_ui::Rect;

namespace {

constexpr double eps = 1e-9;

void expect_near(Rect a, Rect b, char const* what)
{
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.width, b.width, eps) << what;
    EXPECT_NEAR(a.height, b.height, eps) << what;
}

} // namespace

TEST(StageLayout, GridEdgeCases)
{
    Rect const content {40, 80, 1200, 500};
    // One participant, and none at all: one rectangle filling the content.
    for (std::size_t n : {0u, 1u}) {
        auto layout = stage_layout(content, n, false);
        ASSERT_EQ(layout.tiles.size(), 1u) << n;
        expect_near(layout.tiles[0], content, "one tile fills the content");
        EXPECT_FALSE(layout.featured);
    }
    // Degenerate content: no rectangles, and the local tile falls back to the content.
    for (Rect tiny : {Rect {0, 0, 1, 300}, Rect {0, 0, 300, 0.5}}) {
        for (bool presenter : {false, true}) {
            auto layout = stage_layout(tiny, 3, presenter);
            EXPECT_TRUE(layout.tiles.empty());
            if (!presenter) {
                EXPECT_EQ(local_tile_rect(layout, tiny), tiny);
            }
        }
    }
}

TEST(StageLayout, FiveTilesInAWideAreaCentreTheShortLastRow)
{
    Rect const content {40, 80, 1200, 500};
    auto layout = stage_layout(content, 5, false);
    ASSERT_EQ(layout.tiles.size(), 5u);
    double const g = 16; // 0.05 × 500 clamped to 16
    std::size_t const c = grid_columns(5, content.width, content.height, g);
    ASSERT_EQ(c, 3u);
    double const w = (1200 - 2 * g) / 3, h = (500 - g) / 2;
    expect_near(layout.tiles[0], {40, 80, w, h}, "first row starts at the left edge");
    expect_near(layout.tiles[2], {40 + 2 * (w + g), 80, w, h}, "and fills the width");
    double const last_left = 40 + (1200 - (2 * w + g)) / 2;
    expect_near(layout.tiles[3], {last_left, 80 + h + g, w, h}, "the short row is centred");
    expect_near(layout.tiles[4], {last_left + w + g, 80 + h + g, w, h}, "second of the short row");
}

TEST(StageLayout, EqualScoresKeepTheSmallerColumnCount)
{
    // Three and four columns score alike here.
    EXPECT_EQ(grid_columns(5, 96, 30, 6), 3u);
    // A tall narrow area stacks; a wide flat one lines up.
    EXPECT_EQ(grid_columns(4, 300, 1200, 15), 1u);
    EXPECT_EQ(grid_columns(4, 2000, 300, 15), 4u);
}

TEST(StageLayout, PresenterFeaturesTheScreenAboveACentredFilmstrip)
{
    Rect const content {40, 80, 1200, 600};
    auto layout = stage_layout(content, 4, true);
    ASSERT_TRUE(layout.featured);
    double const film = 144; // 0.24 × 600, within [88, 190] and under 0.4 × 600
    double const stage_bottom = 680 - film - 14;
    expect_near(*layout.featured, Rect::from_edges(40, 80, 1240, stage_bottom), "featured");
    ASSERT_EQ(layout.tiles.size(), 4u);
    double const h = 680 - (stage_bottom + 14);
    double const w = 1.5 * h; // the width cap wins over the share of the row
    double const x0 = 40 + (1200 - (3 * 12 + 4 * w)) / 2;
    expect_near(layout.tiles[0], {x0, stage_bottom + 14, w, h}, "first filmstrip tile");
    expect_near(layout.tiles[3], {x0 + 3 * (w + 12), stage_bottom + 14, w, h}, "last filmstrip tile");
    EXPECT_EQ(local_tile_rect(layout, content), layout.tiles[0]);

    auto squeezed = stage_layout({0, 0, 800, 10}, 2, true);
    EXPECT_TRUE(squeezed.tiles.empty()) << "no room under the screen";
    EXPECT_EQ(local_tile_rect(squeezed, {0, 0, 800, 10}), *squeezed.featured);
}

TEST(StageLayout, ContentRectKeepsItsMarginsAndAtLeastOnePixel)
{
    struct Case {
        Rect window;
        double header;
        double controls_top;
        Rect expected;
    } const cases[] = {
        {{0, 0, 1280, 800}, 90, 700, Rect::from_edges(40, 90, 1240, 686)},
        {{0, 0, 200, 400}, 90, 300, Rect::from_edges(16, 90, 184, 286)},
        {{0, 0, 600, 400}, 90, 60, Rect::from_edges(30, 90, 570, 91)},
    };
    for (auto const& c : cases) expect_near(stage_content_rect(c.window, c.header, c.controls_top), c.expected, "content");
}

TEST(StageControls, RowsWrapAndCentreAboveTheBottom)
{
    ControlsMetrics const m {24, 10, 8, 36};
    std::vector<double> const widths {80, 90, 100, 90, 70};
    auto wide = layout_stage_controls({0, 0, 1280, 800}, widths, m);
    ASSERT_EQ(wide.buttons.size(), 5u);
    double const row = 80 + 90 + 100 + 90 + 70 + 4 * 10;
    expect_near(wide.buttons[0], {640 - row / 2, 800 - 18 - 36, 80, 36}, "one centred row");
    expect_near(wide.bar, Rect::from_edges(640 - row / 2 - 8, 800 - 18 - 36 - 8, 640 + row / 2 + 8, 800 - 18 + 8), "bar");

    // 250 wide: rows of at most 202, so [80 90] [100 90] [70].
    auto narrow = layout_stage_controls({0, 0, 250, 600}, widths, m);
    ASSERT_EQ(narrow.buttons.size(), 5u);
    EXPECT_DOUBLE_EQ(narrow.buttons[0].y, narrow.buttons[1].y);
    EXPECT_GT(narrow.buttons[2].y, narrow.buttons[1].y);
    EXPECT_DOUBLE_EQ(narrow.buttons[4].bottom(), 600 - 18);
    EXPECT_DOUBLE_EQ(narrow.buttons[4].x, 125 - 35) << "a lone button is centred";
    EXPECT_DOUBLE_EQ(narrow.buttons[0].y, 600 - 18 - 3 * 36 - 2 * 10);

    // Never narrower than 120: a tiny window still puts a button per row.
    auto tiny = layout_stage_controls({0, 0, 60, 600}, {100, 100}, m);
    EXPECT_GT(tiny.buttons[1].y, tiny.buttons[0].y);
    EXPECT_TRUE(layout_stage_controls({0, 0, 600, 600}, {}, m).buttons.empty());
}

TEST(CallCardLayout, ChromeGrowsWithTheParticipantList)
{
    struct Case {
        double progress;
        double bottom;
    } const cases[] = {{0, 116}, {0.5, 136}, {1, 156}, {2, 156}, {-1, 116}, {std::nan(""), 116}};
    for (auto const& c : cases) EXPECT_DOUBLE_EQ(card_chrome_bottom(c.progress), c.bottom) << c.progress;
    expect_near(card_outer_rect({100, 100, 320, 180}, 1), Rect::from_edges(88, 60, 432, 436), "outer");
    EXPECT_EQ(card_chrome(0.5), (orvo_ui::floating_surface::Insets {12, 40, 12, 136}));
}

TEST(CallCardLayout, ButtonsShareTheBottomRow)
{
    Rect const outer {0, 0, 344, 340};
    auto four = card_button_rects(outer, 4, 10);
    ASSERT_EQ(four.size(), 4u);
    double const w = (344 - 24 - 30) / 4.0;
    expect_near(four[0], {12, 306, w, 28}, "first");
    expect_near(four[3], {12 + 3 * (w + 10), 306, w, 28}, "last ends 12 from the right");
    EXPECT_NEAR(four[3].right(), 344 - 12, eps);
    auto cramped = card_button_rects({0, 0, 100, 300}, 3, 10);
    EXPECT_DOUBLE_EQ(cramped[0].width, 24) << "never narrower than 24";
    EXPECT_LT(cramped[0].width, card_label_min_width);
}

TEST(CallCardLayout, ParticipantCellsWrapByColumn)
{
    Rect const outer {100, 50, 200, 300};
    EXPECT_EQ(card_list_columns(outer), 4u); // (200 − 28) / 42
    EXPECT_EQ(card_list_columns({0, 0, 40, 10}), 1u);
    EXPECT_EQ(card_list_cell(outer, 200, 0), (orvo_ui::Point {129, 251}));
    EXPECT_EQ(card_list_cell(outer, 200, 3), (orvo_ui::Point {129 + 3 * 42, 251}));
    EXPECT_EQ(card_list_cell(outer, 200, 5), (orvo_ui::Point {129 + 42, 251 + 42}));
    EXPECT_EQ(card_list_clip(outer, 200), Rect::from_edges(108, 230, 292, 302));
    EXPECT_EQ(card_list_clip(outer, 320), Rect::from_edges(108, 350, 292, 350)) << "never inverted";
    EXPECT_DOUBLE_EQ(smoothstep(0.5), 0.5);
    EXPECT_DOUBLE_EQ(smoothstep(0.25), 0.15625);
    EXPECT_DOUBLE_EQ(smoothstep(3), 1);
}
