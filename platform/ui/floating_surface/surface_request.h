#pragma once

// What an application asks of the floating-surface service when a card leaves
// its window: a desktop surface to show the card in.

#include "ui/core/geometry.h"

#include <string>

namespace orvo_ui::floating_surface {

struct FloatingSurfaceRequest {
    std::string surface_id;  // unique within the application
    std::string title;
    std::string app_id;
    std::string restore_key; // the same surface again after a restart
    Rect content_rect;       // the card itself
    Size content_size;
    Rect outer_rect;         // the card with its chrome and a margin around it

    bool operator==(FloatingSurfaceRequest const&) const = default;
};

} // namespace orvo_ui::floating_surface
