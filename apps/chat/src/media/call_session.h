#pragma once

// The local side of a call: the user's choices, joining and leaving, the
// call controls, and the per-frame upkeep that keeps peers connected and
// media flowing. Who is in a call, their tickets and codecs live in the
// shared document; everything here changes it only through chat actions.

#include "actions/vocabulary/chat_action.h"
#include "media/audio_pipeline.h"
#include "media/call_media.h"
#include "media/call_video.h"
#include "media/continuity_state.h"
#include "media/screen_share.h"
#include "model/records.h"
#include "realtime/capabilities.h"
#include "ui/floating_surface/placement.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chat::media {

// The platform's codec layer; inside chat::media the bare name would mean us.
namespace realtime = ::media::realtime;

struct LocalCall {
    orvo_ui::floating_surface::FloatingPlacement placement; // where the call card is
    // The detached card is on the desktop: the window does not draw it. Reset with the placement.
    bool desktop_shown = false;
    std::string channel; // meaningful only while active
    bool active = false;
    bool expanded = false;
    bool participants_open = false;
    bool muted = false;
    bool deafened = false; // implies muted when switched on
    bool audio_only = false;
    bool sharing = false;
};

// What the call needs from the application around it.
class CallHost {
public:
    virtual ~CallHost() = default;
    // The permission gate of the window; false refuses the action silently.
    virtual bool permitted() = 0;
    virtual bool dispatch(ChatAction const& action) = 0;
    virtual std::string const& local_person() const = 0;
    virtual std::vector<CallParticipant> participants(std::string_view channel) const = 0;
    virtual std::string const& current_workspace() const = 0;
    virtual std::vector<Channel> workspace_channels() const = 0;
    virtual void structure_changed() = 0;
    virtual void play_call_cue(bool joining) = 0;
    // Asks the desktop for a screen to share; the answer comes later.
    virtual orvo_ui::capture::ScreenCaptureAnswer request_screen_capture() = 0;
};

enum class CallCue { Joined = 0, Left = 1 };

// The microphone while it is captured, and the playback of what each peer
// says from their first packet until the call ends. A playback per peer keeps
// two voices from queueing behind each other on one timeline; the desktop's
// sound server mixes them.
struct CallAudio {
    std::optional<MicrophoneCapture> microphone;
    std::map<std::string, AudioPlayback> playbacks;
};

struct CallSession {
    LocalCall local_call;
    CallMedia media;
    CallAudio audio;
    CallVideo video;
    // Probed on the first join, kept for the life of the application.
    std::optional<realtime::CodecCapabilities> local_capabilities;
    // One entry per other participant: what they decode, when they said.
    std::vector<std::optional<VideoDecoders>> peer_decoders;
    std::optional<CallCue> last_cue;
    // Who has been heard in this call: the first packet of each is logged.
    std::vector<std::string> heard_from;
    CallContinuity continuity;
    // Kept when the call ends: a late answer is then dropped by its poll.
    std::optional<ScreenRequest> screen_request;
};

// The call record enters `channel` (as every join does) and is cleared on
// leaving; both put the call card back into the window.
void enter_call(LocalCall& local, std::string const& channel);
void clear_for_leaving(LocalCall& local);

void join_call(CallSession& call, CallHost& host, std::string const& channel);
void publish_call_state(CallSession& call, CallHost& host);
void publish_screen_share(CallSession& call, CallHost& host);
void connect_call_peers(CallSession& call, CallHost& host);
std::optional<realtime::VideoCodec> negotiate_codec(CallSession& call);

// The call controls; each asks the gate itself where it must.
void start_call(CallSession& call, CallHost& host);
void toggle_participants(CallSession& call);
void toggle_mute(CallSession& call, CallHost& host);
void toggle_deafen(CallSession& call, CallHost& host);
void toggle_audio_only(CallSession& call, CallHost& host);
void toggle_expanded(CallSession& call, CallHost& host);
// Only in a call: stops sharing at once (no permission needed), or asks the
// desktop for a screen to share (gated) and polls the answer at once; the
// share starts when the desktop has answered.
void toggle_screen_share(CallSession& call, CallHost& host);
void leave_call(CallSession& call, CallHost& host);

// Once a frame: keeps peers connected, sends the microphone and camera, plays
// what peers said and decodes what they showed; outside a call it stops every
// pipeline and resets the call's media state.
void maintain_call(CallSession& call, CallHost& host);

} // namespace chat::media
