// The floating-surface placement: where an attached card sits, how drags move
// it, when it leaves the window and how it comes back; and the protocol
// rectangles surface events carry.

#include "ui/floating_surface/placement.h"
#include "ui/floating_surface/protocol_rect.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace orvo_ui;
using namespace orvo_ui::floating_surface;
using namespace std::chrono_literals;

namespace {

Rect const window {0, 0, 1000, 800};
Rect const home {500, 240, 250, 180};

FloatingPlacement attached()
{
    FloatingPlacement p;
    p.set_attached_chrome({12, 40, 12, 116});
    p.set_attached_rect(home);
    return p;
}

} // namespace

TEST(FloatingPlacement, AttachedCardStaysInsideTheAreaWithItsChrome)
{
    struct Case {
        Rect home;
        Rect area;
        Rect expected;
    } const cases[] = {
        {home, window, home},
        {{900, 700, 250, 180}, window, {1000 - 12 - 250, 800 - 116 - 180, 250, 180}},
        {{-50, -50, 250, 180}, window, {12, 40, 250, 180}},
        // Larger than the area: pinned to its top-left corner plus chrome.
        {{300, 300, 2000, 2000}, window, {12, 40, 2000, 2000}},
        {home, {100, 100, 600, 500}, {100 + 600 - 12 - 250, 240, 250, 180}},
    };
    for (auto const& c : cases) {
        auto p = attached();
        p.set_attached_rect(c.home);
        EXPECT_EQ(p.rect(window, c.area), c.expected) << c.home.x << "," << c.home.y;
    }
}

TEST(FloatingPlacement, DragInsideTheWindowMovesTheCardAndKeepsItThere)
{
    auto p = attached();
    p.begin_drag(window, window, {600, 220}); // 100 right of the card's left, 20 above it
    EXPECT_TRUE(p.is_dragging());
    EXPECT_FALSE(p.update_drag({300, 420}, window, window));
    EXPECT_EQ(p.rect(window, window), (Rect {200, 440, 250, 180}));
    p.end_drag(window);
    EXPECT_FALSE(p.is_dragging());
    EXPECT_FALSE(p.is_detached());
    p.set_attached_rect(home); // the next layout does not undo the move
    EXPECT_EQ(p.rect(window, window), (Rect {200, 440, 250, 180}));
}

TEST(FloatingPlacement, LeavingTheWindowDetachesOnceAndTheCardFollowsThePointer)
{
    auto p = attached();
    p.begin_drag(window, window, {600, 220});
    EXPECT_FALSE(p.update_drag({990, 300}, window, window));
    EXPECT_TRUE(p.update_drag({1010, 300}, window, window)) << "the move that leaves reports it";
    EXPECT_TRUE(p.is_detached());
    EXPECT_EQ(p.rect(window, window), (Rect {910, 320, 250, 180})) << "where the pointer took it, unclamped";
    EXPECT_FALSE(p.update_drag({1200, 400}, window, window)) << "reported only once";
    EXPECT_EQ(p.rect(window, window), (Rect {1100, 420, 250, 180}));
    EXPECT_FALSE(p.is_returning());
    p.end_drag(window);
    EXPECT_TRUE(p.is_detached()) << "released outside: stays on the desktop";
}

TEST(FloatingPlacement, DetachedCardDroppedOverTheWindowReturnsWhereDropped)
{
    auto p = attached();
    p.detach_to_desktop({1100, 300, 250, 180});
    p.begin_drag(window, window, {1225, 282});
    EXPECT_FALSE(p.update_drag({1300, 300}, window, window));
    EXPECT_FALSE(p.is_returning());
    auto const outside = p.rect(window, window);
    p.update_drag({999, 300}, window, window); // a pointer that left, reported at the window's edge
    EXPECT_FALSE(p.is_returning());
    EXPECT_EQ(p.rect(window, window), outside) << "the edge neither moves nor returns the card";
    EXPECT_FALSE(p.update_drag({720, 210}, window, window));
    EXPECT_TRUE(p.is_returning());
    EXPECT_TRUE(p.is_detached()) << "still on the desktop until released";
    p.end_drag(window);
    EXPECT_FALSE(p.is_detached());
    EXPECT_EQ(p.rect(window, window), (Rect {595, 228, 250, 180}));
}

TEST(FloatingPlacement, ReattachAndAdoptionBringTheCardBack)
{
    auto over = attached();
    over.detach_to_desktop({300, 300, 250, 180});
    over.reattach_to_app(window, window);
    EXPECT_FALSE(over.is_detached());
    EXPECT_EQ(over.rect(window, window), (Rect {300, 300, 250, 180})) << "its centre is over the window: it stays";

    auto away = attached();
    away.detach_to_desktop({3000, 300, 250, 180});
    away.reattach_to_app(window, window);
    EXPECT_EQ(away.rect(window, window), home) << "far away: back to its home";

    auto adopted = attached();
    adopted.begin_drag(window, window, {600, 220});
    adopted.update_drag({300, 420}, window, window);
    adopted.detach_to_desktop({3000, 300, 250, 180});
    adopted.confirm_app_adoption(window);
    EXPECT_FALSE(adopted.is_detached());
    EXPECT_FALSE(adopted.is_dragging());
    EXPECT_EQ(adopted.rect(window, window), home);
}

TEST(FloatingPlacement, HandOffSettlesFromAScaledCardUnlessMotionIsReduced)
{
    Rect const outer {100, 100, 200, 100};
    auto p = attached();
    auto const start = FloatingPlacement::Clock::now();
    p.detach_to_desktop({100, 140, 176, 0});
    EXPECT_TRUE(p.is_handoff_animating(start));
    Rect const early = p.presentation_transform(outer, false, start);
    EXPECT_LT(early.width, outer.width);
    EXPECT_EQ(early.center(), outer.center());
    EXPECT_EQ(p.presentation_transform(outer, true, start), outer) << "reduced motion";
    auto const later = start + FloatingPlacement::handoff_duration + 1ms;
    EXPECT_FALSE(p.is_handoff_animating(later));
    EXPECT_EQ(p.presentation_transform(outer, false, later), outer);

    p.pin_handoff_for_visual_review(0ms);
    EXPECT_FALSE(p.is_handoff_animating(start)) << "a pinned hand-off needs no frames";
    EXPECT_EQ(p.presentation_transform(outer, false, later), early) << "pinned: the clock no longer matters";
    p.pin_handoff_for_visual_review(1000ms);
    EXPECT_EQ(p.presentation_transform(outer, false, start), outer);
}

TEST(ProtocolRect, ConvertsDevicePixelsOrFails)
{
    struct Case {
        ProtocolRect in;
        std::optional<Rect> out;
    } const cases[] = {
        {{10, 20, 300, 200, 1.0}, Rect {10, 20, 300, 200}},
        {{-20, 40, 300, 200, 2.0}, Rect {-10, 20, 150, 100}},
        {{0, 0, 0, 200, 1.0}, std::nullopt},
        {{0, 0, 300, -1, 1.0}, std::nullopt},
        {{0, 0, 300, 200, 0.0}, std::nullopt},
        {{0, 0, 300, 200, std::numeric_limits<double>::quiet_NaN()}, std::nullopt},
        {{std::numeric_limits<std::int32_t>::min(), 0, 300, 200, 1.0}, std::nullopt},
        {{0, 0, 1 << 21, 200, 1.0}, std::nullopt},
    };
    for (auto const& c : cases) {
        auto r = protocol_rect(c.in);
        ASSERT_EQ(r.has_value(), c.out.has_value()) << c.in.x << " " << c.in.width << " " << c.in.scale;
        if (c.out) {
            EXPECT_EQ(*r, *c.out);
        }
    }
    EXPECT_EQ(to_protocol_rect({10.4, 20, 150, 100}, 2.0), (ProtocolRect {21, 40, 300, 200, 2.0}));
}
