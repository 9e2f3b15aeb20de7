#include "callstream/encoder.h"

#include "callstream/encoder_profile.h"
#include "callstream/ffmpeg_handles.h"
#include "callstream/pixel_convert.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <algorithm>
#include <deque>
#include <string>

namespace orvo_callstream::encoder {

namespace {

constexpr std::uint64_t key_frame_interval_ms = 2000;
// Few threads: a call runs several coders beside the interface.
constexpr int encoder_threads = 2;

// About 0.1 bit per pixel: plenty for camera and screen content at call sizes.
std::int64_t bit_rate_for(std::uint32_t width, std::uint32_t height, std::uint32_t frame_rate)
{
    auto const pixels_per_second = static_cast<std::int64_t>(width) * height * frame_rate;
    return std::clamp<std::int64_t>(pixels_per_second / 10, 100'000, 20'000'000);
}

std::string size_text(std::uint32_t width, std::uint32_t height)
{
    return std::to_string(width) + "×" + std::to_string(height);
}

base::Result<void> check_parameters(CodecId codec, std::uint32_t width, std::uint32_t height, std::uint32_t frame_rate)
{
    if (!codec_from_number(static_cast<std::uint32_t>(codec)))
        return base::error("unknown codec id " + std::to_string(static_cast<unsigned>(codec)));
    if (width == 0 || height == 0 || width > max_frame_side || height > max_frame_side)
        return base::error("video size " + size_text(width, height) + " is outside 2 to " + std::to_string(max_frame_side));
    if (width % 2 != 0 || height % 2 != 0)
        return base::error("video size " + size_text(width, height) + " must be even in both directions");
    if (frame_rate == 0 || frame_rate > 240)
        return base::error("frame rate " + std::to_string(frame_rate) + " is outside 1 to 240");
    return {};
}

struct Options {
    AVDictionary* dictionary = nullptr;
    ~Options() { av_dict_free(&dictionary); }
};

} // namespace

struct VideoEncoder::State {
    CodecId codec;
    std::uint32_t width;
    std::uint32_t height;
    ffmpeg::CodecContext context;
    ffmpeg::Frame picture;
    ffmpeg::Packet packet;
    ffmpeg::RgbaToPicture converter;
    std::int64_t next_pts = 0;
    std::optional<std::uint64_t> last_key_ms;
    std::deque<EncodedUnit> ready;

    bool wants_key_frame(std::uint64_t presentation_ms) const
    {
        return !last_key_ms || (presentation_ms >= *last_key_ms && presentation_ms - *last_key_ms >= key_frame_interval_ms);
    }
};

base::Result<VideoEncoder> VideoEncoder::create(CodecId codec, std::uint32_t width, std::uint32_t height,
                                                std::uint32_t frame_rate)
{
    TRY_VOID(check_parameters(codec, width, height, frame_rate));
    auto const& profile = ffmpeg::encoder_profile(codec);
    std::string const name(codec_name(codec));
    AVCodec const* found = avcodec_find_encoder_by_name(profile.encoder_name);
    if (!found)
        return base::error("no " + name + " encoder: this FFmpeg lacks " + profile.encoder_name);

    auto context = ffmpeg::new_context(found);
    ffmpeg::Frame picture(av_frame_alloc());
    ffmpeg::Packet packet(av_packet_alloc());
    if (!context || !picture || !packet)
        return base::error("out of memory for the " + name + " encoder");

    int const rate = static_cast<int>(frame_rate);
    context->width = static_cast<int>(width);
    context->height = static_cast<int>(height);
    context->pix_fmt = profile.pixel_format;
    context->time_base = {1, rate};
    context->framerate = {rate, 1};
    context->gop_size = 2 * rate;
    context->max_b_frames = 0;
    context->bit_rate = bit_rate_for(width, height, frame_rate);
    context->rc_max_rate = context->bit_rate;
    context->rc_buffer_size = static_cast<int>(context->bit_rate);
    context->thread_count = encoder_threads;
    context->colorspace = AVCOL_SPC_SMPTE170M;
    context->color_primaries = AVCOL_PRI_SMPTE170M;
    context->color_trc = AVCOL_TRC_SMPTE170M;
    context->color_range = AVCOL_RANGE_MPEG;

    Options options;
    for (auto const& [key, value] : profile.options)
        av_dict_set(&options.dictionary, key, value, 0);
    if (int const rc = avcodec_open2(context.get(), found, &options.dictionary); rc < 0)
        return base::error("cannot open the " + name + " encoder " + profile.encoder_name + ": " + ffmpeg::error_text(rc));
    if (AVDictionaryEntry const* left = av_dict_get(options.dictionary, "", nullptr, AV_DICT_IGNORE_SUFFIX))
        return base::error(std::string(profile.encoder_name) + " does not know the option " + left->key);

    picture->format = profile.pixel_format;
    picture->width = context->width;
    picture->height = context->height;
    if (int const rc = av_frame_get_buffer(picture.get(), 0); rc < 0)
        return base::error("cannot allocate a " + size_text(width, height) + " picture: " + ffmpeg::error_text(rc));

    auto converter = ffmpeg::RgbaToPicture::create(context->width, context->height, profile.pixel_format);
    if (!converter)
        return std::move(converter).take_error();
    return VideoEncoder(std::make_unique<State>(State {codec, width, height, std::move(context), std::move(picture),
                                                       std::move(packet), std::move(*converter)}));
}

bool VideoEncoder::available(CodecId codec)
{
    return codec_from_number(static_cast<std::uint32_t>(codec)) &&
           avcodec_find_encoder_by_name(ffmpeg::encoder_profile(codec).encoder_name);
}

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}
VideoEncoder::VideoEncoder(VideoEncoder&&) noexcept = default;
VideoEncoder& VideoEncoder::operator=(VideoEncoder&&) noexcept = default;
VideoEncoder::~VideoEncoder() = default;

CodecId VideoEncoder::codec() const { return m_state->codec; }
std::uint32_t VideoEncoder::width() const { return m_state->width; }
std::uint32_t VideoEncoder::height() const { return m_state->height; }

base::Result<std::optional<EncodedUnit>> VideoEncoder::encode_unit(std::span<std::uint8_t const> rgba,
                                                                   std::uint64_t presentation_ms)
{
    State& s = *m_state;
    std::size_t const expected = static_cast<std::size_t>(s.width) * s.height * 4;
    if (rgba.size() != expected)
        return base::error("an RGBA picture of " + size_text(s.width, s.height) + " is " + std::to_string(expected) +
                           " bytes, not " + std::to_string(rgba.size()));
    std::string const name(codec_name(s.codec));
    if (int const rc = av_frame_make_writable(s.picture.get()); rc < 0)
        return base::error(name + " encoder: " + ffmpeg::error_text(rc));
    s.converter.convert(rgba, *s.picture);

    // Codec time counts pictures, so rate control sees a steady rate even when
    // the caller's presentation times stand still.
    s.picture->pts = s.next_pts++;
    bool const force_key = s.wants_key_frame(presentation_ms);
    s.picture->pict_type = force_key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (force_key)
        s.last_key_ms = presentation_ms;
    if (int const rc = avcodec_send_frame(s.context.get(), s.picture.get()); rc < 0)
        return base::error(name + " encoder: " + ffmpeg::error_text(rc));

    int rc = 0;
    while ((rc = avcodec_receive_packet(s.context.get(), s.packet.get())) == 0) {
        bool const key = s.packet->flags & AV_PKT_FLAG_KEY;
        // A key frame the encoder placed itself (its GOP ended) restarts the 2 s.
        if (key)
            s.last_key_ms = presentation_ms;
        s.ready.push_back({{s.packet->data, s.packet->data + s.packet->size}, key});
        av_packet_unref(s.packet.get());
    }
    if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
        return base::error(name + " encoder: " + ffmpeg::error_text(rc));
    if (s.ready.empty())
        return std::optional<EncodedUnit>();
    EncodedUnit unit = std::move(s.ready.front());
    s.ready.pop_front();
    return std::optional<EncodedUnit>(std::move(unit));
}

} // namespace orvo_callstream::encoder
