#pragma once

// A real-time video encoder: RGBA pictures in, encoded units out, each unit
// as soon as its picture goes in (no reordering, no look-ahead).
//
// Key frames: the first picture, then whenever the presentation time has
// advanced 2 s since the last key frame, and at the latest every
// 2 × frame-rate pictures, so a stream whose times stand still still gets
// them. H.264 and HEVC units are Annex-B byte streams that repeat their
// parameter sets on key frames; VP9 units are frames and AV1 units are
// temporal units with the sequence header on key frames. A decoder can start
// at any key frame.

#include "base/result.h"
#include "callstream/codec.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvo_callstream::encoder {

struct EncodedUnit {
    std::vector<std::uint8_t> bytes;
    bool key_frame = false;
};

class VideoEncoder {
public:
    // An error when the size is odd, zero or over max_frame_side, the frame
    // rate is not 1 to 240, or this machine has no encoder for the codec.
    static base::Result<VideoEncoder> create(CodecId codec, std::uint32_t width, std::uint32_t height,
                                             std::uint32_t frame_rate);

    // Whether this machine's FFmpeg has the encoder `create` would use.
    static bool available(CodecId codec);

    VideoEncoder(VideoEncoder&&) noexcept;
    VideoEncoder& operator=(VideoEncoder&&) noexcept;
    ~VideoEncoder();

    // `rgba` holds width × height × 4 bytes, rows packed. Nothing when the
    // encoder produced no unit for the picture (its rate control dropped it);
    // an error for a buffer of the wrong size or an encoder failure.
    base::Result<std::optional<EncodedUnit>> encode_unit(std::span<std::uint8_t const> rgba,
                                                         std::uint64_t presentation_ms);

    CodecId codec() const;
    std::uint32_t width() const;
    std::uint32_t height() const;

private:
    struct State;
    explicit VideoEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace orvo_callstream::encoder
