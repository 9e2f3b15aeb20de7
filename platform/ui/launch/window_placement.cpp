#include "ui/launch/window_placement.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace orvo_ui::launch {

WindowPlacement place_window(int wanted_width, int wanted_height, Rect const& usable)
{
    int const area_width = std::max(1, int(std::floor(usable.width)));
    int const area_height = std::max(1, int(std::floor(usable.height)));
    int const width = std::clamp(wanted_width, 1, area_width);
    int const height = std::clamp(wanted_height, 1, area_height);
    int const x = int(std::lround(usable.x)) + (area_width - width) / 2;
    int const y = int(std::lround(usable.y)) + (area_height - height) / 2;
    return {x, y, width, height};
}

std::optional<Rect> primary_usable_area()
{
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) return std::nullopt;
    return Rect{double(area.x), double(area.y), double(area.w), double(area.h)};
}

} // namespace orvo_ui::launch
