#pragma once

// The workspace rail: the inbox button with its unread badge, a button per
// workspace (the one on the rail drawn as current) and the button that makes
// a new workspace.

#include "model/records.h"
#include "ui/core/geometry.h"
#include "ui/paint/painter.h"

#include <vector>

namespace chat {

class ChatApp;
struct Model;

namespace views {

// Draws the 68-wide rail in `column` and records its controls.
void draw_rail(ChatApp& app, orvo_ui::Painter& painter, orvo_ui::Rect const& column);

// The workspaces in rail order: by order value, ties by id.
std::vector<Workspace const*> rail_workspaces(Model const& model);

// The inbox badge's pill, beside a 48 × 48 inbox button.
orvo_ui::Rect inbox_badge_rect(orvo_ui::Rect const& button);

} // namespace views

} // namespace chat
