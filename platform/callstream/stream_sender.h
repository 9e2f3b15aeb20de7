#pragma once

// The sending end of a video stream: RGBA pictures at whatever rate they come,
// out as surface frames (stream id 1) at no more than the frame rate, with a
// key frame first and then every 2 s of the instants offered.

#include "base/result.h"
#include "callstream/codec.h"
#include "callstream/encoder.h"
#include "callstream/frame_pacer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvo_callstream::session {

class VideoStreamSender {
public:
    using Instant = FramePacer::Instant;

    // Never fails: when no encoder can be made, every offer answers its error.
    VideoStreamSender(CodecId codec, std::uint32_t width, std::uint32_t height, std::uint32_t frame_rate);

    // SurfaceFrame bytes to send; nothing when pacing skips the picture or the
    // encoder dropped it; an error (displayable text) when the encoder cannot
    // be made, an encoded picture is not width × height × 4 bytes or encoding
    // fails.
    base::Result<std::optional<std::vector<std::uint8_t>>> offer_frame(std::span<std::uint8_t const> rgba, Instant now);

    CodecId codec() const { return m_codec; }
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }

private:
    CodecId m_codec;
    std::uint32_t m_width;
    std::uint32_t m_height;
    base::Result<encoder::VideoEncoder> m_encoder;
    FramePacer m_pacer;
    std::optional<Instant> m_first_instant;
    std::uint64_t m_frame_number = 0;
};

} // namespace orvo_callstream::session
