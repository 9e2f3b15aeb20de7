#pragma once

// The timeline's thin scrollbar: shown while scrolling or hovered, dragged by its thumb.

#include "ui/core/geometry.h"

#include <chrono>
#include <optional>

namespace chat {

struct TimelineScrollbarState {
    std::chrono::steady_clock::time_point last_scrolled; // shown for a while after
    std::optional<double> drag_from_y;  // pointer y when the drag began
    double drag_from_scroll = 0;        // timeline_scroll then
    double content_height = 0;          // of the last frame, for turning a drag into a scroll
    orvo_ui::Rect track;                // where the last frame drew it
};

inline constexpr std::chrono::milliseconds scrollbar_linger {1200};

// The thumb inside `track` for content of `content` height seen through `viewport`
// at `scroll` from the bottom; nothing when everything fits.
std::optional<orvo_ui::Rect> scrollbar_thumb(orvo_ui::Rect const& track, double content, double viewport, double scroll);
// The scroll a thumb dragged by `dy` pixels gives.
double scroll_for_drag(double from_scroll, double dy, double track_height, double content, double viewport);

} // namespace chat
