#pragma once

// Geometry of the call stage: pure functions of the window, the tile count and
// measured sizes, so every rule can be checked without drawing.

#include "ui/core/geometry.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace chat::views {

// The area between the stage's header and its controls bar.
orvo_ui::Rect stage_content_rect(orvo_ui::Rect window, double header_height, double controls_top);

struct StageLayout {
    std::optional<orvo_ui::Rect> featured; // the shared screen, with a presenter
    std::vector<orvo_ui::Rect> tiles;
    bool operator==(StageLayout const&) const = default;
};

// A grid of tiles, or with a presenter the featured screen above a filmstrip.
StageLayout stage_layout(orvo_ui::Rect content, std::size_t tile_count, bool presenter);
// The grid's column count for `n` tiles in a `width` × `height` area, gap `gap`.
std::size_t grid_columns(std::size_t n, double width, double height, double gap);

// Where the local user's own picture goes: the first tile, else the featured
// screen (with a presenter) or the whole content.
orvo_ui::Rect local_tile_rect(StageLayout const& layout, orvo_ui::Rect content);

struct ControlsLayout {
    std::vector<orvo_ui::Rect> buttons; // in the order of the widths given
    orvo_ui::Rect bar;
    bool operator==(ControlsLayout const&) const = default;
};

struct ControlsMetrics {
    double side_margin = 24;
    double gap = 10;
    double padding = 8;
    double button_height = 36;
};

// Buttons of the given widths in centred rows no wider than the window allows,
// the last row 18 above the window's bottom; the bar wraps them.
ControlsLayout layout_stage_controls(orvo_ui::Rect window, std::vector<double> const& widths, ControlsMetrics const& m);

} // namespace chat::views
