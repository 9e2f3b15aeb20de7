#pragma once

// Dragging the floating call card, in the window or on its desktop surface:
// a drag that leaves the window prepares the desktop surface's request.

#include "ui/core/geometry.h"

namespace chat {

class ChatApp;

void begin_card_drag(ChatApp& app, orvo_ui::Point at);
// False when no drag is in progress.
bool continue_card_drag(ChatApp& app, orvo_ui::Point at);
bool end_card_drag(ChatApp& app);

} // namespace chat
