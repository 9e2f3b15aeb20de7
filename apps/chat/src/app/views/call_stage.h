#pragma once

// The call stage and the floating call card, as the window and the desktop
// surface draw them; their geometry as the rest of the app asks for it.

#include "ui/core/geometry.h"
#include "ui/paint/painter.h"

#include <chrono>

namespace chat {
class ChatApp;
}

namespace chat::views {

// The stage: covers the window while the call is expanded.
void draw_call_stage(ChatApp& app, orvo_ui::Painter& painter);

// Painting step one: the participant list's transition and the card's chrome.
void step_participants_reveal(ChatApp& app, orvo_ui::Theme const& theme, std::chrono::steady_clock::time_point now);
// The card inside the window, when it belongs there.
void draw_attached_call_card(ChatApp& app, orvo_ui::Painter& painter);
// What the card is painted into: the window's frame, or its own desktop
// surface, whose thin margin has no room for the window's deep shadow.
enum class CardCanvas { Window, Desktop };
// The card wherever its placement says.
void draw_call_card(ChatApp& app, orvo_ui::Painter& painter, CardCanvas canvas);

bool card_drawn_in_window(ChatApp const& app);
bool desktop_surface_exists(ChatApp const& app);

// Where the card may sit in the window: the host area once reported, else the window.
orvo_ui::Rect attach_area(ChatApp const& app);
// The self view's rectangle: the local tile on the stage, the card's video otherwise.
orvo_ui::Rect card_rect(ChatApp const& app);
orvo_ui::Rect card_outer_rect(ChatApp const& app);
// The stage's header height: measured once per interface scale.
double stage_header_height(ChatApp& app, orvo_ui::Painter& painter);

} // namespace chat::views
