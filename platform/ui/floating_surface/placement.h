#pragma once

// Where a floating card (a call's, say) is: inside the application's window,
// or detached onto the desktop as a surface of its own.

#include "ui/core/geometry.h"

namespace orvo_ui::floating_surface {

struct FloatingPlacement {
    bool detached = false;
    // The desktop surface's rectangle while detached; meaningless while attached.
    Rect desktop_rect;

    bool operator==(FloatingPlacement const&) const = default;
};

} // namespace orvo_ui::floating_surface
