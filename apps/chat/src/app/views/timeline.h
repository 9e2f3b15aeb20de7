#pragma once

// The message timeline of the open conversation, drawn inside its own clip
// layer over `g.timeline`: day label, rows, the empty conversation and the
// jump-to-latest pill. Pushes the regions of every visible control.

#include "app/views/frame.h"

#include <chrono>

namespace chat::views {

// Cuts the regions pushed from index `first` on to `visible`, dropping those left empty.
void clip_regions_since(ChatApp& app, std::size_t first, orvo_ui::Rect const& visible);

void draw_timeline(ChatApp& app, orvo_ui::Painter& painter, FrameGeometry const& g);
// The thin scrollbar at the timeline's right edge, while scrolling, dragging or hovered.
void draw_timeline_scrollbar(ChatApp& app, orvo_ui::Painter& painter, orvo_ui::Rect const& viewport,
                             double content_height, std::chrono::steady_clock::time_point now);

} // namespace chat::views
