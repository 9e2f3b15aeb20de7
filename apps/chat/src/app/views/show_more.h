#pragma once

// The line under a body cut for length: "Show more" lays out the rest of that
// one message, "Show less" cuts it again.

#include "app/views/body_text.h"
#include "ui/paint/painter.h"

#include <string>

namespace chat {
class ChatApp;
}

namespace chat::views {

double show_more_height(orvo_ui::TextRenderer& text);
// Draws the line with its top at `top` and records its `ShowMore` region.
void draw_show_more(ChatApp& app, orvo_ui::Painter& painter, std::string const& message_id, ShownBody const& shown,
                    orvo_ui::Point at);

} // namespace chat::views
