#pragma once

// The small bar of actions at a message's top right: add a reaction, reply in
// its thread, and the "⋯" that opens the message menu. Its controls are
// recorded for every message on screen, so the keyboard reaches them; the bar
// shows while the pointer is over the message or the keyboard is on one of them.

#include "app/views/frame.h"

namespace chat::views {

struct MessageBarOptions {
    bool reply = true; // thread messages answer in the open thread already
};

// `row` is the message's whole area; `top` where the bar's top goes.
void draw_message_bar(ChatApp& app, orvo_ui::Painter& painter, Message const& message, orvo_ui::Rect const& row,
                      double top, MessageBarOptions options = {});

// Whether the bar of `message` shows this frame.
bool message_bar_shown(ChatApp const& app, std::string const& message, orvo_ui::Rect const& row);

} // namespace chat::views
