#pragma once

// Where a floating card (a call's, say) is: inside the application's window,
// or detached onto the desktop as a surface of its own. All rectangles are in
// the window's logical coordinates; a detached card's may lie outside it.
//
// The placement also owns how the card moves: drags within the window, the
// hand-off when a drag leaves it or brings the card back, and the short
// settle animation that marks each hand-off.

#include "ui/core/geometry.h"

#include <chrono>
#include <optional>

namespace orvo_ui::floating_surface {

// Room around the card's content that its chrome (title, buttons) takes.
struct Insets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(Insets const&) const = default;
};

class FloatingPlacement {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds handoff_duration {320};

    // The attached card keeps its chrome inside the attach area.
    void set_attached_chrome(Insets chrome) { m_chrome = chrome; }
    // Where the card sits in the window until the user moves it.
    void set_attached_rect(Rect rect) { m_home = rect; }

    // The card's content rectangle: in the window while attached (clamped so
    // that the card and its chrome stay inside `attach_area`), on the desktop
    // while detached.
    Rect rect(Rect window_bounds, Rect attach_area) const;
    bool is_detached() const { return m_detached; }

    void begin_drag(Rect window_bounds, Rect attach_area, Point pointer);
    // Moves the card with the pointer. True only on the move that carried an
    // attached card out of the window: it is detached from then on.
    bool update_drag(Point pointer, Rect window_bounds, Rect attach_area);
    // A detached card released over the window returns into it, where dropped.
    void end_drag(Rect attach_area);
    bool is_dragging() const { return m_drag.has_value(); }
    // A detached card is being dragged over the window: releasing it re-attaches it.
    bool is_returning() const { return m_drag && m_drag->over_window && m_detached; }

    // Puts the card on the desktop at `rect` (a drag in progress goes on).
    void detach_to_desktop(Rect rect);
    // The desktop gave the card back: it returns to its home in the window.
    void confirm_app_adoption(Rect window_bounds);
    // The card returns into the window: where it was when that lies over the
    // window, else to its home.
    void reattach_to_app(Rect window_bounds, Rect attach_area);

    // The rectangle to paint for the card's outer rectangle `outer` this frame:
    // a hand-off settles from a slightly scaled card; a card about to return
    // is drawn a little smaller. Reduced motion paints `outer` as it is.
    Rect presentation_transform(Rect outer, bool reduced_motion) const
    {
        return presentation_transform(outer, reduced_motion, Clock::now());
    }
    Rect presentation_transform(Rect outer, bool reduced_motion, Clock::time_point now) const;
    bool is_handoff_animating() const { return is_handoff_animating(Clock::now()); }
    bool is_handoff_animating(Clock::time_point now) const;
    // Holds the hand-off at `elapsed` since it began, so a still picture of it
    // does not depend on the clock.
    void pin_handoff_for_visual_review(std::chrono::milliseconds elapsed) { m_pinned = elapsed; }

    bool operator==(FloatingPlacement const&) const = default;

private:
    enum class Handoff { Detach, Return };
    struct Drag {
        Point grab; // pointer minus the card's top-left corner
        bool over_window = true;
        bool operator==(Drag const&) const = default;
    };

    Rect attached_rect(Rect attach_area) const;
    void start_handoff(Handoff kind);
    double handoff_scale(Clock::time_point now) const;

    Insets m_chrome;
    Rect m_home;
    std::optional<Point> m_moved_to; // top-left after the user moved the attached card
    bool m_detached = false;
    Rect m_desktop;
    std::optional<Drag> m_drag;
    std::optional<Handoff> m_handoff;
    Clock::time_point m_handoff_start {};
    std::optional<std::chrono::milliseconds> m_pinned;
};

} // namespace orvo_ui::floating_surface
