// The timeline's thin scrollbar: where its thumb sits and what dragging it does.

#include "input_fixture.h"

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;

TEST(TimelineScrollbar, ThumbSizeAndPlaceFollowTheScroll)
{
    orvo_ui::Rect const track {0, 0, 10, 400};
    struct Case {
        double content, viewport, scroll;
        std::optional<orvo_ui::Rect> thumb;
    };
    Case const cases[] = {
        {300, 400, 0, std::nullopt},                     // everything fits
        {800, 400, 0, orvo_ui::Rect {0, 200, 10, 200}},   // at the newest: thumb at the bottom
        {800, 400, 400, orvo_ui::Rect {0, 0, 10, 200}},   // scrolled to the top
        {800, 400, 900, orvo_ui::Rect {0, 0, 10, 200}},   // past the top reads as the top
        {100000, 400, 0, orvo_ui::Rect {0, 372, 10, 28}}, // a long conversation keeps a grabbable thumb
    };
    for (auto const& c : cases) EXPECT_EQ(scrollbar_thumb(track, c.content, c.viewport, c.scroll), c.thumb) << c.content;
    // Dragging the thumb by its whole travel goes from the newest to the oldest.
    EXPECT_DOUBLE_EQ(scroll_for_drag(0, -200, 400, 800, 400), 400);
    EXPECT_DOUBLE_EQ(scroll_for_drag(400, 100, 400, 800, 400), 200);
    EXPECT_DOUBLE_EQ(scroll_for_drag(0, 50, 400, 800, 400), 0) << "not past the newest";
}

TEST(TimelineScrollbar, HoveringShowsItAndDraggingScrolls)
{
    Driven d("");
    EXPECT_EQ(d.count<control::TimelineScrollbar>(), 0u) << "hidden until the pointer comes";
    auto const viewport = d.app->scrollbar.track;
    d.send(orvo_ui::PointerMove {{viewport.left() - 100, viewport.center().y}});
    ASSERT_EQ(d.count<control::TimelineScrollbar>(), 1u);
    auto const thumb = *d.rect_of(control_node_id(control::TimelineScrollbar {}));
    d.send(orvo_ui::PointerDown {thumb.center()});
    d.send(orvo_ui::PointerMove {{thumb.center().x, thumb.center().y - 80}});
    EXPECT_GT(d.app->timeline_scroll, 0);
    EXPECT_FALSE(d.app->follow_latest) << "dragging up leaves the newest messages";
    d.send(orvo_ui::PointerUp {{thumb.center().x, thumb.center().y - 80}});
    EXPECT_FALSE(d.app->scrollbar.drag_from_y);
}
