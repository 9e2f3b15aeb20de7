#pragma once

// Rectangles as the desktop-surface side reports them: whole device pixels
// relative to the application window's origin, with the scale that relates
// them to logical pixels.

#include "base/result.h"
#include "ui/core/geometry.h"

#include <cstdint>

namespace orvo_ui::floating_surface {

struct ProtocolRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    double scale = 1.0; // device pixels per logical pixel
    bool operator==(ProtocolRect const&) const = default;
};

// The rectangle in logical pixels; an empty rectangle, a scale that is not a
// positive number, or coordinates beyond any desktop fail.
base::Result<Rect> protocol_rect(ProtocolRect const& rect);

// The other way round, rounded to whole device pixels.
ProtocolRect to_protocol_rect(Rect const& rect, double scale);

} // namespace orvo_ui::floating_surface
