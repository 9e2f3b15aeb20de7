#include "media/call_video.h"

#include "callstream/surface_frame.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <limits>
#include <utility>

namespace chat::media {
namespace {

using orvo_callstream::CodecId;

std::optional<CodecId> codec_id(std::optional<::media::realtime::VideoCodec> codec)
{
    if (!codec) return std::nullopt;
    return orvo_callstream::codec_from_number(static_cast<std::uint32_t>(*codec));
}

VideoImage image_of(orvo_callstream::decoder::DecodedFrame frame)
{
    static std::atomic<std::uint64_t> next_id{1};
    return {std::make_shared<std::vector<std::uint8_t> const>(std::move(frame.pixels)), next_id++, frame.width,
            frame.height};
}

void keep_camera_frame(CallVideo& video, std::string const& sender, orvo_callstream::decoder::DecodedFrame frame)
{
    bool const first = !video.camera_frames.contains(sender);
    video.camera_frames.insert_or_assign(sender, image_of(std::move(frame)));
    if (first) spdlog::info("call: camera from {} decoded", sender);
}

// The last of the frames a receiver completed, if any.
std::optional<orvo_callstream::decoder::DecodedFrame> newest(std::vector<orvo_callstream::decoder::DecodedFrame> frames)
{
    if (frames.empty()) return std::nullopt;
    return std::move(frames.back());
}

} // namespace

void send_camera(CallVideo& video, CallMedia& media, bool& sharing, MediaSources& sources, std::string_view sender,
                 std::optional<::media::realtime::VideoCodec> agreed)
{
    auto const codec = codec_id(agreed);
    if (!codec) {
        video.camera_encoder.reset(); // a running capture keeps running
        return;
    }
    if (!video.camera) video.camera = VideoCapture::start_camera(camera_width, camera_height);
    if (!video.camera_encoder || video.camera_encoder->codec() != *codec) {
        video.camera_encoder.reset();
        auto made = orvo_callstream::encoder::VideoEncoder::create(*codec, camera_width, camera_height,
                                                                    video_frame_rate);
        if (!made) return;
        video.camera_encoder = std::move(*made);
    }
    if (!video.camera) return;
    auto frame = video.camera->latest_frame();
    if (!frame) return;
    auto unit = video.camera_encoder->encode_unit(*frame, saturating_ms(video.camera_frame_counter, video_frame_ms));
    if (!unit || !*unit) return;
    auto& encoded = **unit;
    if (!encoded.bytes.empty()) video.self_view.feed_encoded(*codec, encoded.bytes);
    auto const timestamp = packet_timestamp(media.media_sequence, video_frame_ms);
    if (*codec == CodecId::H264) {
        send_media(media, sharing, sources, sender, MediaKind::CameraUnit, timestamp, std::move(encoded.bytes));
        return;
    }
    orvo_callstream::stream::SurfaceFrame const surface{std::move(encoded.bytes), video.camera_frame_counter, 1,
                                                        camera_width, camera_height, encoded.key_frame, *codec};
    if (video.camera_frame_counter != std::numeric_limits<std::uint64_t>::max()) ++video.camera_frame_counter;
    if (auto bytes = surface.encode())
        send_media(media, sharing, sources, sender, MediaKind::CameraFrame, timestamp, std::move(*bytes));
}

void receive_video(CallVideo& video, MediaPacket const& packet)
{
    switch (packet.kind) {
    case MediaKind::Microphone:
        return;
    case MediaKind::CameraUnit: {
        auto& decoder = video.decoders.try_emplace(packet.sender).first->second;
        if (auto frame = decoder.decode(packet.payload)) keep_camera_frame(video, packet.sender, std::move(*frame));
        return;
    }
    case MediaKind::CameraFrame: {
        auto& receiver = video.camera_receivers.try_emplace(packet.sender).first->second;
        if (auto frame = newest(receiver.push(packet.payload)))
            keep_camera_frame(video, packet.sender, std::move(*frame));
        return;
    }
    case MediaKind::ScreenShare: {
        auto& receiver = video.screen_receivers.try_emplace(packet.sender).first->second;
        if (auto frame = newest(receiver.push(packet.payload))) {
            bool const first = !video.screen_frames.contains(packet.sender);
            video.screen_frames.insert_or_assign(packet.sender, image_of(std::move(*frame)));
            if (first) spdlog::info("call: screen from {} decoded", packet.sender);
        }
        return;
    }
    }
}

} // namespace chat::media
