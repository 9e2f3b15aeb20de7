#pragma once

// The image viewer: one message's picture over the whole window, fitted to it,
// with its name and the buttons that open or save it. Escape or a click
// outside the picture closes it.

#include "ui/core/geometry.h"
#include "ui/paint/painter.h"

namespace chat {
class ChatApp;
}

namespace chat::views {

// The largest rectangle of the picture's shape that fits `area`, centred in it;
// never larger than the picture itself.
orvo_ui::Rect fit_image(double width, double height, orvo_ui::Rect const& area);

void draw_image_viewer(ChatApp& app, orvo_ui::Painter& painter);

} // namespace chat::views
