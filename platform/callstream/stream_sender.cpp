#include "callstream/stream_sender.h"

#include "callstream/surface_frame.h"

#include <algorithm>
#include <chrono>

namespace orvo_callstream::session {

namespace {
constexpr std::uint32_t stream_id = 1;
}

VideoStreamSender::VideoStreamSender(CodecId codec, std::uint32_t width, std::uint32_t height, std::uint32_t frame_rate)
    : m_codec(codec)
    , m_width(width)
    , m_height(height)
    , m_encoder(encoder::VideoEncoder::create(codec, width, height, frame_rate))
    , m_pacer(frame_rate)
{
}

base::Result<std::optional<std::vector<std::uint8_t>>> VideoStreamSender::offer_frame(std::span<std::uint8_t const> rgba,
                                                                                      Instant now)
{
    using Nothing = std::optional<std::vector<std::uint8_t>>;
    if (!m_encoder)
        return base::error(m_encoder.error());
    if (!m_pacer.admit(now))
        return Nothing();

    // Presentation times are the instants offered, from the first frame on,
    // so the encoder's 2 s key-frame rule follows the clock.
    if (!m_first_instant)
        m_first_instant = now;
    auto const since_start = std::chrono::duration_cast<std::chrono::milliseconds>(now - *m_first_instant);
    auto const presentation_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(since_start.count(), 0));

    auto unit = m_encoder->encode_unit(rgba, presentation_ms);
    if (!unit)
        return std::move(unit).take_error();
    if (!*unit)
        return Nothing();
    stream::SurfaceFrame frame {std::move((*unit)->bytes), m_frame_number, stream_id, m_width, m_height,
                                (*unit)->key_frame, m_codec};
    auto bytes = frame.encode();
    if (!bytes)
        return std::move(bytes).take_error();
    ++m_frame_number;
    return Nothing(std::move(*bytes));
}

} // namespace orvo_callstream::session
