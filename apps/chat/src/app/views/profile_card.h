#pragma once

// The local person's profile card, opened from the sidebar's footer: the
// display name field and the four statuses.

#include "ui/core/geometry.h"
#include "ui/paint/painter.h"

namespace chat {
class ChatApp;
}

namespace chat::views {

inline constexpr double profile_card_width = 280;

// The card standing on the footer's top edge at the sidebar's left, kept inside the window.
orvo_ui::Rect profile_card_rect(orvo_ui::Rect const& footer, orvo_ui::Rect const& window);

// The Dismiss backdrop, then the card, while it is open.
void draw_profile_card(ChatApp& app, orvo_ui::Painter& painter);

} // namespace chat::views
