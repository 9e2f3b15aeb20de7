/*
 * Converts desktop-side rectangles, in whole device pixels, to logical ones by dividing by the
 * scale, and back by multiplying and rounding. The incoming direction rejects a non-positive or
 * non-finite scale, an empty rectangle, and any value beyond ±2²⁰.
 */
#include "ui/floating_surface/protocol_rect.h"

#include <cmath>

namespace orvo_ui::floating_surface {

namespace {

// Far beyond any desktop, yet small enough that sums never overflow.
constexpr std::int32_t coordinate_limit = 1 << 20;

} // namespace

base::Result<Rect> protocol_rect(ProtocolRect const& r)
{
    // isfinite comes first because a NaN scale would pass the `<= 0` test.
    if (!std::isfinite(r.scale) || r.scale <= 0) return base::error("surface scale must be a positive number");
    if (r.width <= 0 || r.height <= 0) return base::error("surface rectangle is empty");
    auto const outside = [](std::int32_t v) { return v < -coordinate_limit || v > coordinate_limit; };
    if (outside(r.x) || outside(r.y) || outside(r.width) || outside(r.height))
        return base::error("surface rectangle is out of range");
    // Example: x = 300 at scale 1.5 gives 200 logical pixels.
    return Rect {r.x / r.scale, r.y / r.scale, r.width / r.scale, r.height / r.scale};
}

ProtocolRect to_protocol_rect(Rect const& r, double scale)
{
    // lround rounds halves away from zero: 10.5 device pixels become 11.
    auto px = [&](double v) { return static_cast<std::int32_t>(std::lround(v * scale)); };
    return {px(r.x), px(r.y), px(r.width), px(r.height), scale};
}

} // namespace orvo_ui::floating_surface
