#pragma once

// The drawing pieces the call stage and the call card share: tiles, the
// caption pill, the camera-off cover and the call buttons.

#include "app/controls.h"
#include "app/views/call_tiles.h"
#include "ui/core/geometry.h"
#include "ui/image/decoded_image.h"
#include "ui/paint/painter.h"

#include <string_view>

namespace chat {
class ChatApp;
}

namespace chat::views {

// The latest camera or screen picture of `user`, made paintable once per frame it sent.
orvo_ui::image_store::DecodedImage const* camera_picture(ChatApp& app, std::string const& user);
orvo_ui::image_store::DecodedImage const* screen_picture(ChatApp& app, std::string const& user);

void paint_caption_pill(orvo_ui::Painter& painter, std::string_view name, bool muted, orvo_ui::Rect tile);
// The local user's picture stands in here while the camera shows nothing.
void paint_camera_off_cover(ChatApp const& app, orvo_ui::Painter& painter, orvo_ui::Rect r, double radius);
void paint_call_tile(ChatApp& app, orvo_ui::Painter& painter, CallTile const& tile, orvo_ui::Rect r);

struct CallButton {
    ChatControl control;
    std::string label;
    std::string_view icon; // shown alone when the label is empty
    bool active = false;
    bool enabled = true;
};
// One call button; an enabled one records its region.
void paint_call_button(ChatApp& app, orvo_ui::Painter& painter, orvo_ui::Rect r, CallButton const& button);

} // namespace chat::views
