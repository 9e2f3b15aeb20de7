#include "callstream/decoder.h"

#include "callstream/encoder_profile.h"
#include "callstream/ffmpeg_handles.h"
#include "callstream/pixel_convert.h"

#include <climits>
#include <cstring>

namespace orvo_callstream::decoder {

struct VideoDecoder::State {
    ffmpeg::CodecContext context;
    ffmpeg::Frame picture;
    ffmpeg::Packet packet;
    ffmpeg::PictureToRgba converter;
};

namespace {

base::Result<ffmpeg::CodecContext> open_decoder(CodecId codec)
{
    if (!codec_from_number(static_cast<std::uint32_t>(codec)))
        return base::error("unknown codec id " + std::to_string(static_cast<unsigned>(codec)));
    std::string tried;
    for (char const* name : ffmpeg::decoder_names(codec)) {
        tried += tried.empty() ? name : std::string(", ") + name;
        AVCodec const* found = avcodec_find_decoder_by_name(name);
        if (!found)
            continue;
        auto context = ffmpeg::new_context(found);
        if (!context)
            return base::error("out of memory for a decoder");
        // One thread and low delay: every unit gives its picture at once.
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        context->max_pixels = static_cast<std::int64_t>(max_frame_side) * max_frame_side;
        if (avcodec_open2(context.get(), found, nullptr) == 0)
            return context;
    }
    return base::error("no " + std::string(codec_name(codec)) + " decoder here (tried " + tried + ")");
}

} // namespace

VideoDecoder::VideoDecoder() : VideoDecoder(CodecId::H264) {}

VideoDecoder::VideoDecoder(CodecId codec) : m_codec(codec)
{
    auto context = open_decoder(codec);
    if (!context) {
        m_error = context.error();
        return;
    }
    ffmpeg::Frame picture(av_frame_alloc());
    ffmpeg::Packet packet(av_packet_alloc());
    if (!picture || !packet) {
        m_error = "out of memory for a decoder";
        return;
    }
    m_state = std::make_unique<State>(State {std::move(*context), std::move(picture), std::move(packet), {}});
}

VideoDecoder::VideoDecoder(VideoDecoder&&) noexcept = default;
VideoDecoder& VideoDecoder::operator=(VideoDecoder&&) noexcept = default;
VideoDecoder::~VideoDecoder() = default;

std::optional<DecodedFrame> VideoDecoder::decode(std::span<std::uint8_t const> unit)
{
    if (!m_state || unit.empty() || unit.size() > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
        return std::nullopt;
    State& s = *m_state;
    // A packet of its own: FFmpeg reads past the end, into zeroed padding.
    if (av_new_packet(s.packet.get(), static_cast<int>(unit.size())) < 0)
        return std::nullopt;
    std::memcpy(s.packet->data, unit.data(), unit.size());
    int const sent = avcodec_send_packet(s.context.get(), s.packet.get());
    av_packet_unref(s.packet.get());
    if (sent < 0)
        return std::nullopt;

    std::optional<DecodedFrame> latest;
    while (avcodec_receive_frame(s.context.get(), s.picture.get()) == 0) {
        AVFrame const& picture = *s.picture;
        if (picture.width > 0 && picture.height > 0) {
            if (auto pixels = s.converter.convert(picture))
                latest = DecodedFrame {std::move(*pixels), static_cast<std::uint32_t>(picture.width),
                                       static_cast<std::uint32_t>(picture.height)};
        }
        av_frame_unref(s.picture.get());
    }
    return latest;
}

} // namespace orvo_callstream::decoder
