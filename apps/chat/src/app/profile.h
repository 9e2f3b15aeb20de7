#pragma once

// The local person's profile card: the display name they chose and the status
// they set, which the shell writes to their user record every frame.

#include "model/records.h"
#include "ui/core/geometry.h"
#include "ui/widget/text_input.h"

namespace chat {

struct ProfileEditor {
    bool open = false;
    Presence status = Presence::Online;
    orvo_ui::widget::text_input::TextInput name_input;
    orvo_ui::Rect footer; // where the last draw put the footer that opens the card
};

} // namespace chat
