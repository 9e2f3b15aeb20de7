#pragma once

// A video decoder for one stream of encoded units (as VideoEncoder makes
// them): each unit in, the picture it completes out, as RGBA. Units that do
// not decode (garbage, or deltas whose references are missing) give nothing;
// no input makes it crash.

#include "callstream/codec.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvo_callstream::decoder {

struct DecodedFrame {
    std::vector<std::uint8_t> pixels; // RGBA, rows packed, opaque
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class VideoDecoder {
public:
    // H.264, the codec every peer decodes.
    VideoDecoder();
    // When the codec cannot be decoded here the decoder decodes nothing and
    // error() says why.
    explicit VideoDecoder(CodecId codec);

    VideoDecoder(VideoDecoder&&) noexcept;
    VideoDecoder& operator=(VideoDecoder&&) noexcept;
    ~VideoDecoder();

    std::optional<DecodedFrame> decode(std::span<std::uint8_t const> unit);

    CodecId codec() const { return m_codec; }
    // Empty while the decoder works.
    std::string const& error() const { return m_error; }

private:
    struct State;
    CodecId m_codec;
    std::string m_error;
    std::unique_ptr<State> m_state;
};

} // namespace orvo_callstream::decoder
