/*
 * Computes where a floating card is and how it is drawn. An attached card sits at its home or at
 * the corner the user moved it to, clamped each time it is read so that the card and its chrome
 * stay inside the attach area; a detached card sits at m_desktop, unclamped. Drags and the
 * adoption calls switch between the two, and each switch starts a hand-off. During a hand-off the
 * drawn scale eases from a starting value back to 1 over handoff_duration, unless the hand-off is
 * pinned. presentation_transform applies that scale around the centre of the outer rectangle, and
 * scales the card down a little more while a detached card is dragged over the window.
 */
#include "ui/floating_surface/placement.h"

#include <algorithm>
#include <cmath>

namespace orvo_ui::floating_surface {

namespace {

// Within [low, high]; `low` wins when the range is empty (the card is larger than the area).
double clamp_into(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// Cubic ease-out of t clamped to [0, 1]: t = 0.5 gives 1 − 0.5³ = 0.875.
double ease_out_cubic(double t)
{
    double rest = 1.0 - std::clamp(t, 0.0, 1.0);
    return 1.0 - rest * rest * rest;
}

// The starting scales of the two hand-offs. returning_scale applies on top while a return is
// pending, and returning_margin is the inset, in logical pixels, that update_drag treats as the
// window's edge.
constexpr double detach_from_scale = 0.92;
constexpr double return_from_scale = 1.06;
constexpr double returning_scale = 0.96;
constexpr double returning_margin = 2;

} // namespace

// Example: attach area from x 0 to 800, chrome 8 on each side, card width 200: x is clamped into
// [8, 592], so a moved_to x of 700 gives 592.
Rect FloatingPlacement::attached_rect(Rect attach_area) const
{
    Rect r = m_home;
    if (m_moved_to) {
        r.x = m_moved_to->x;
        r.y = m_moved_to->y;
    }
    r.x = clamp_into(r.x, attach_area.left() + m_chrome.left, attach_area.right() - m_chrome.right - r.width);
    r.y = clamp_into(r.y, attach_area.top() + m_chrome.top, attach_area.bottom() - m_chrome.bottom - r.height);
    return r;
}

// window_bounds plays no part here; only the attach area matters, and only while attached.
Rect FloatingPlacement::rect(Rect, Rect attach_area) const
{
    return m_detached ? m_desktop : attached_rect(attach_area);
}

// The grab offset keeps the card at the same place under the pointer for the whole drag.
void FloatingPlacement::begin_drag(Rect window_bounds, Rect attach_area, Point pointer)
{
    Rect r = rect(window_bounds, attach_area);
    m_drag = Drag {{pointer.x - r.x, pointer.y - r.y}, window_bounds.contains(pointer)};
}

bool FloatingPlacement::update_drag(Point pointer, Rect window_bounds, Rect attach_area)
{
    if (!m_drag) return false;
    Point origin {pointer.x - m_drag->grab.x, pointer.y - m_drag->grab.y};
    bool const within = window_bounds.contains(pointer);
    if (m_detached) {
        // A window system may report a pointer that has left the window at the
        // window's edge: positions on the edge itself neither move the card nor
        // count as over the window.
        bool const inside = window_bounds.inset(returning_margin).contains(pointer);
        // Positions that are in the window but within returning_margin of its edge are ignored
        // entirely: the card does not move and over_window keeps its last value.
        if (within && !inside) return false;
        m_drag->over_window = inside;
        m_desktop.x = origin.x;
        m_desktop.y = origin.y;
        return false;
    }
    m_drag->over_window = within;
    // The unclamped origin is stored; attached_rect clamps it when read, so m_moved_to may lie
    // outside the attach area.
    if (within) {
        m_moved_to = origin;
        return false;
    }
    // The size comes from the attached rectangle before m_detached flips, so the desktop card
    // keeps its attached size; its origin is pointer minus grab.
    Rect size = attached_rect(attach_area);
    m_desktop = {origin.x, origin.y, size.width, size.height};
    m_detached = true;
    start_handoff(Handoff::Detach);
    return true;
}

void FloatingPlacement::end_drag(Rect)
{
    if (!m_drag) return;
    // Read before the reset, because is_returning depends on m_drag.
    bool const returning = is_returning();
    m_drag.reset();
    if (!returning) return;
    m_detached = false;
    // The card lands at its last desktop position, in window coordinates; attached_rect clamps it
    // into the area.
    m_moved_to = Point {m_desktop.x, m_desktop.y};
    start_handoff(Handoff::Return);
}

void FloatingPlacement::detach_to_desktop(Rect rect)
{
    // A hand-off starts only on the change from attached to detached; a card that is already
    // detached just moves.
    if (!m_detached) start_handoff(Handoff::Detach);
    m_detached = true;
    m_desktop = rect;
}

void FloatingPlacement::confirm_app_adoption(Rect)
{
    m_drag.reset();
    if (!m_detached) return;
    m_detached = false;
    m_moved_to.reset();
    start_handoff(Handoff::Return);
}

void FloatingPlacement::reattach_to_app(Rect window_bounds, Rect)
{
    m_drag.reset();
    if (!m_detached) return;
    m_detached = false;
    // The card keeps its position only when the centre of its desktop rectangle lies over the
    // window; otherwise it goes home.
    Point centre = m_desktop.center();
    if (window_bounds.contains(centre))
        m_moved_to = Point {m_desktop.x, m_desktop.y};
    else
        m_moved_to.reset();
    start_handoff(Handoff::Return);
}

void FloatingPlacement::start_handoff(Handoff kind)
{
    m_handoff = kind;
    m_handoff_start = Clock::now();
    // A new hand-off clears any pin, so it runs on the clock again.
    m_pinned.reset();
}

bool FloatingPlacement::is_handoff_animating(Clock::time_point now) const
{
    return m_handoff && !m_pinned && now - m_handoff_start < handoff_duration;
}

double FloatingPlacement::handoff_scale(Clock::time_point now) const
{
    if (!m_handoff) return 1.0;
    auto const elapsed = m_pinned ? std::chrono::duration<double, std::milli>(*m_pinned)
                                  : std::chrono::duration<double, std::milli>(now - m_handoff_start);
    double const t = elapsed.count() / double(handoff_duration.count());
    // Also catches a NaN t; at t ≥ 1 the scale is exactly 1.
    if (!(t < 1.0)) return 1.0;
    double const from = *m_handoff == Handoff::Detach ? detach_from_scale : return_from_scale;
    // Example: a detach at t = 0.5 gives 0.92 + 0.08 × 0.875 = 0.99.
    return from + (1.0 - from) * ease_out_cubic(t);
}

Rect FloatingPlacement::presentation_transform(Rect outer, bool reduced_motion, Clock::time_point now) const
{
    if (reduced_motion) return outer;
    double scale = handoff_scale(now);
    if (is_returning()) scale *= returning_scale;
    if (scale == 1.0) return outer;
    Point c = outer.center();
    double w = outer.width * scale, h = outer.height * scale;
    // Scaled about the centre: a 100×50 rectangle at (0, 0) with scale 0.96 becomes 96×48 at (2,
    // 1).
    return {c.x - w / 2, c.y - h / 2, w, h};
}

} // namespace orvo_ui::floating_surface
