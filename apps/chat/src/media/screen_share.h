#pragma once

// Screen sharing: the desktop asked for a screen, the granted PipeWire stream
// captured, paced and encoded by a stream sender and sent as ScreenShare
// packets. Asking may come from the share control (no token) or from a
// restored call (the continuation's token), and the answer is polled once a
// frame without waiting.

#include "callstream/stream_sender.h"
#include "media/video_capture.h"
#include "ui/capture/screen_capture.h"

#include <cstdint>
#include <optional>
#include <string>

namespace chat::media {

struct CallSession;
class CallHost;

inline constexpr std::uint32_t screen_width = 1280;
inline constexpr std::uint32_t screen_height = 960;

// The desktop's answer still to come, and the continuity token of the restore
// that asked (none when the user did).
struct ScreenRequest {
    orvo_ui::capture::ScreenCaptureAnswer answer;
    std::optional<std::string> token;
};

// The pipeline reads the granted stream, so it goes first and the stream
// (the portal session) after it.
struct ScreenCapture {
    orvo_ui::capture::ScreenStream stream;
    VideoCapture capture;
};

struct ScreenShare {
    std::optional<ScreenCapture> capture;
    std::optional<orvo_callstream::session::VideoStreamSender> sender;
};

// Nothing when GStreamer or the pipeline is unavailable; the stream is then
// released, which ends the desktop's session.
std::optional<ScreenCapture> start_screen_capture(orvo_ui::capture::ScreenStream stream, std::uint32_t width,
                                                  std::uint32_t height);

// False, and nothing asked, while a request is pending or when the gate refuses.
bool request_screen_share(CallSession& call, CallHost& host, std::optional<std::string> token);
// Applies the desktop's answer once it is in; see screen_share.cpp.
void poll_screen_request(CallSession& call, CallHost& host);
// The capture and, when a codec is agreed, its sender; ScreenShare is
// published either way. A capture that does not start leaves both absent.
void start_screen_share(CallSession& call, orvo_ui::capture::ScreenStream stream, std::uint32_t width,
                        std::uint32_t height);
void stop_screen_share(CallSession& call);
// Once a frame in a call: a share the desktop ended stops; the sender follows
// the agreed codec, and the newest captured picture is offered to it; a unit
// goes out as ScreenShare, an error stops the share with a notice.
void send_screen(CallSession& call, CallHost& host);

} // namespace chat::media
