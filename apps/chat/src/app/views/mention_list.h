#pragma once

// The people offered for the "@" word being typed, in a list above the composer.

#include "app/views/frame.h"

namespace chat::views {

// `composer` is the card of the composer being typed in.
void draw_mention_list(ChatApp& app, orvo_ui::Painter& painter, orvo_ui::Rect const& composer);

} // namespace chat::views
