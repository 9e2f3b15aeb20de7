#pragma once

// The receiving end of a video stream: surface-frame bytes in, decoded RGBA
// frames out. A new decoder is made whenever the codec, size or stream id
// changes; after that, after a gap in the frame numbers and after a unit that
// does not decode, delta frames are dropped until a key frame arrives.
// Malformed input is ignored.

#include "callstream/decoder.h"
#include "callstream/surface_frame.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvo_callstream::session {

class VideoStreamReceiver {
public:
    // The frames the bytes completed, oldest first; often none.
    std::vector<decoder::DecodedFrame> push(std::span<std::uint8_t const> bytes);

private:
    struct StreamShape {
        CodecId codec;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t stream_id;
        friend bool operator==(StreamShape const&, StreamShape const&) = default;
    };

    bool accepts(stream::SurfaceFrame const& frame);

    std::optional<StreamShape> m_shape;
    std::optional<decoder::VideoDecoder> m_decoder;
    std::optional<std::uint64_t> m_last_frame_number;
};

} // namespace orvo_callstream::session
