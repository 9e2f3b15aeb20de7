#pragma once

// Where the first window goes: no larger than the display's usable area (the
// screen less panels and docks) and centred on it.

#include "ui/core/geometry.h"

#include <optional>

namespace orvo_ui::launch {

struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(WindowPlacement const&) const = default;
};

// `wanted` in pixels; `usable` in the display's pixels. A window that fits keeps
// its size; a larger one shrinks to the area, each side on its own.
WindowPlacement place_window(int wanted_width, int wanted_height, Rect const& usable);

// The usable area of the display the window will open on; nothing when the
// video system cannot tell.
std::optional<Rect> primary_usable_area();

} // namespace orvo_ui::launch
