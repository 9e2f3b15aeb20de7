#pragma once

// Call video: the local camera captured, encoded with the call's codec and
// sent, and every sender's camera and screen packets decoded into the latest
// picture of each, which the call overlay draws.

#include "callstream/decoder.h"
#include "callstream/encoder.h"
#include "callstream/stream_receiver.h"
#include "media/call_media.h"
#include "media/screen_share.h"
#include "media/video_capture.h"
#include "realtime/capabilities.h"
#include "ui/widget/video_player.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chat::media {

inline constexpr std::uint32_t camera_width = 640;
inline constexpr std::uint32_t camera_height = 480;
inline constexpr std::uint32_t video_frame_rate = 30;
// Video packets and pictures are stamped as if every frame took this long.
inline constexpr std::uint64_t video_frame_ms = 33;

// A decoded picture as the overlay gets it; the id (unique in the process)
// tells a new picture from one already uploaded.
struct VideoImage {
    std::shared_ptr<std::vector<std::uint8_t> const> rgba;
    std::uint64_t id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

template <typename T>
using PerSender = std::map<std::string, T, std::less<>>;

struct CallVideo {
    std::optional<VideoCapture> camera;
    // Made for one codec; rebuilt when the call agrees on another.
    std::optional<orvo_callstream::encoder::VideoEncoder> camera_encoder;
    std::uint64_t camera_frame_counter = 0;
    PerSender<orvo_callstream::decoder::VideoDecoder> decoders;
    PerSender<orvo_callstream::session::VideoStreamReceiver> camera_receivers;
    PerSender<orvo_callstream::session::VideoStreamReceiver> screen_receivers;
    // Kept until the call ends, even for senders who left.
    PerSender<VideoImage> camera_frames;
    PerSender<VideoImage> screen_frames;
    // The user's own camera, decoded from the units sent.
    orvo_ui::widget::video_player::VideoPlayer self_view;
    // The user's own screen while shared.
    ScreenShare screen;

    void stop_camera()
    {
        camera.reset();
        camera_encoder.reset();
    }
};

// One frame of a wanted camera (the call is not audio-only and the gate
// agrees): with no agreed codec only the encoder goes; otherwise the capture
// is started if needed, the encoder made for the codec, and the newest frame
// encoded, shown in the self view and sent.
void send_camera(CallVideo& video, CallMedia& media, bool& sharing, MediaSources& sources, std::string_view sender,
                 std::optional<::media::realtime::VideoCodec> codec);

// A peer's camera or screen packet through that peer's decoder or receiver; a
// completed picture becomes the sender's latest. Microphone packets are not
// video and are ignored.
void receive_video(CallVideo& video, MediaPacket const& packet);

} // namespace chat::media
