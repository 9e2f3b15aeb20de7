#pragma once

// Geometry of the floating call card around its video rectangle: the chrome
// that grows as the participant list opens, the button row and the list's
// avatar cells. Pure, so every rule can be checked without drawing.

#include "ui/core/geometry.h"
#include "ui/floating_surface/placement.h"

#include <cstddef>
#include <vector>

namespace chat::views {

// With this many tiles or more the participant list stays closed.
inline constexpr std::size_t card_list_tile_limit = 13;
// Narrower cards leave out the expand button.
inline constexpr double card_expand_min_width = 300;
// Narrower buttons show their icon instead of their label.
inline constexpr double card_label_min_width = 58;

double card_chrome_bottom(double participants_progress);
orvo_ui::floating_surface::Insets card_chrome(double participants_progress);
// The card's video rectangle grown by its chrome.
orvo_ui::Rect card_outer_rect(orvo_ui::Rect card, double participants_progress);

// `count` buttons across the bottom of the outer rectangle, separated by `gap`.
std::vector<orvo_ui::Rect> card_button_rects(orvo_ui::Rect outer, std::size_t count, double gap);

// The participant list: how many avatars per row, and where avatar k is centred.
std::size_t card_list_columns(orvo_ui::Rect outer);
orvo_ui::Point card_list_cell(orvo_ui::Rect outer, double video_bottom, std::size_t k);
// The list's clip, between the summary line and the buttons.
orvo_ui::Rect card_list_clip(orvo_ui::Rect outer, double video_bottom);

// p² × (3 − 2p) for p clamped to [0, 1]: the list's opacity.
double smoothstep(double progress);

} // namespace chat::views
