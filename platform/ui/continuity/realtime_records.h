#pragma once

// What a realtime session (a call) uses and how the user set its controls, in
// the terms every application shares. Applications embed these records in the
// continuation they hand to the continuity service.

namespace orvo_ui::realtime_continuity {

struct RealtimeMediaFacets {
    bool microphone = false;
    bool camera = false;
    bool screen_share = false;
    bool share_audio = false;

    bool operator==(RealtimeMediaFacets const&) const = default;
};

struct RealtimeControlIntent {
    bool microphone_muted = false;
    bool camera_muted = false;
    bool screen_share_paused = false;
    bool share_audio_muted = false;

    bool operator==(RealtimeControlIntent const&) const = default;
};

} // namespace orvo_ui::realtime_continuity
