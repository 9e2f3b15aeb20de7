#pragma once

// Attachment cards under a message: image, video poster, file, or the locked
// card when the user may not see the source.

#include "doc/records/attachment.h"
#include "ui/core/geometry.h"
#include "ui/paint/painter.h"

#include <string_view>

namespace chat {
class ChatApp;
}

namespace chat::views {

// Draws the card of message `msg` with its top-left at `origin` for a column
// `available` wide, with its controls (an image opens the viewer; a file or
// video offers "Open" and "Save to Downloads"); answers the height it took.
double draw_attachment_card(ChatApp& app, orvo_ui::Painter& painter, Attachment const& attachment, std::string_view msg,
                            orvo_ui::Point origin, double available, double z);

} // namespace chat::views
