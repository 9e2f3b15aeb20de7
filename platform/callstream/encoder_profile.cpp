#include "callstream/encoder_profile.h"

namespace orvo_callstream::ffmpeg {
namespace {

using Option = std::pair<char const*, char const*>;

// Every profile: no frame reordering or look-ahead, so each picture comes out
// as soon as it goes in; key frames only where the coder asks for them or the
// GOP ends (no scene-cut keys), and each one a point a decoder can start from.
constexpr Option h264_options[] = {
    {"preset", "ultrafast"},
    {"tune", "zerolatency"},
    {"forced-idr", "1"},
    {"x264-params", "scenecut=0"},
};
constexpr Option hevc_options[] = {
    {"preset", "ultrafast"},
    {"tune", "zerolatency"},
    {"profile", "main10"},
    {"forced-idr", "1"},
    {"x265-params", "scenecut=0:open-gop=0:frame-threads=1:log-level=error"},
};
constexpr Option vp9_options[] = {
    {"deadline", "realtime"},
    {"cpu-used", "8"},
    {"lag-in-frames", "0"},
    {"row-mt", "1"},
};
constexpr Option av1_options[] = {
    {"usage", "realtime"},
    {"cpu-used", "8"},
    {"lag-in-frames", "0"},
    {"row-mt", "1"},
};

constexpr EncoderProfile profiles[] = {
    {"libx264", AV_PIX_FMT_YUV420P, h264_options},
    {"libx265", AV_PIX_FMT_YUV420P10LE, hevc_options},
    {"libvpx-vp9", AV_PIX_FMT_YUV420P, vp9_options},
    {"libaom-av1", AV_PIX_FMT_YUV420P, av1_options},
};

// FFmpeg's own AV1 decoder only drives hardware, so AV1 needs a library decoder.
constexpr char const* h264_decoders[] = {"h264"};
constexpr char const* hevc_decoders[] = {"hevc"};
constexpr char const* vp9_decoders[] = {"vp9", "libvpx-vp9"};
constexpr char const* av1_decoders[] = {"libdav1d", "libaom-av1"};

} // namespace

EncoderProfile const& encoder_profile(CodecId codec)
{
    return profiles[static_cast<std::size_t>(codec)];
}

std::span<char const* const> decoder_names(CodecId codec)
{
    switch (codec) {
    case CodecId::H264: return h264_decoders;
    case CodecId::HevcMain10: return hevc_decoders;
    case CodecId::Vp9: return vp9_decoders;
    case CodecId::Av1: return av1_decoders;
    }
    return {};
}

} // namespace orvo_callstream::ffmpeg
