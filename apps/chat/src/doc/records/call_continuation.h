#pragma once

// Which call the application was in and how, kept so that the call can be
// resumed. The media and control records are the framework's.

#include "ui/continuity/realtime_records.h"

#include <string>

namespace chat {

using orvo_ui::realtime_continuity::RealtimeControlIntent;
using orvo_ui::realtime_continuity::RealtimeMediaFacets;

struct ChatCallContinuation {
    std::string workspace_id;
    std::string channel_id;
    RealtimeMediaFacets media;
    RealtimeControlIntent controls;

    bool operator==(ChatCallContinuation const&) const = default;
};

// Ids of 1 to 256 characters from ASCII letters, digits, "-", ".", ":" and "_",
// the microphone on and no shared audio; anything else is ignored on arrival.
bool is_valid_continuation(ChatCallContinuation const& continuation);

} // namespace chat
