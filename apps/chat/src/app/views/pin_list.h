#pragma once

// The list of the open channel's pinned messages, opened from the header's pin
// button; choosing one reveals it in the conversation.

#include "model/records.h"
#include "ui/core/geometry.h"
#include "ui/paint/painter.h"

#include <vector>

namespace chat {
class ChatApp;
}

namespace chat::views {

inline constexpr double pin_list_width = 360;
inline constexpr double pin_row_height = 58;

// The open channel's pinned messages, replies included, oldest first.
std::vector<Message const*> pinned_messages(ChatApp const& app);

// The list under the header's right end, kept inside the window; `rows` is how
// many rows it shows (at least one: the empty list says so).
orvo_ui::Rect pin_list_rect(orvo_ui::Rect const& header, orvo_ui::Rect const& window, std::size_t rows);

// The Dismiss backdrop, then the list, while it is open.
void draw_pin_list(ChatApp& app, orvo_ui::Painter& painter);

} // namespace chat::views
