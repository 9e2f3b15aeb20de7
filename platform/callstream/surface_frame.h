#pragma once

// One encoded video unit with what a receiver needs to decode it on its own:
// codec, size, key-frame flag, its place in the stream. The byte layout,
// every number little-endian:
//
//   offset size field
//        0    4 magic "OCSF"
//        4    1 version, 1
//        5    1 codec id (0 to 3)
//        6    1 flags: bit 0 key frame; the other bits are 0
//        7    8 frame number
//       15    4 stream id
//       19    2 width  (1 to max_frame_side)
//       21    2 height (1 to max_frame_side)
//       23    4 unit length N (at least 1)
//       27    N unit bytes
//
// The total is exactly 27 + N bytes; anything else is refused.

#include "base/result.h"
#include "callstream/codec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvo_callstream::stream {

struct SurfaceFrame {
    std::vector<std::uint8_t> unit;
    // Counts the frames of one stream from its sender, one apart; a key frame
    // may start the count anew.
    std::uint64_t frame_number = 0;
    // Which of a sender's streams the frame belongs to, from 1 (0 is not a
    // stream); a receiver that sees it change starts decoding afresh.
    std::uint32_t stream_id = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool key_frame = false;
    CodecId codec = CodecId::H264;

    static constexpr std::uint8_t version = 1;
    static constexpr std::size_t header_size = 27;

    base::Result<std::vector<std::uint8_t>> encode() const;
    static base::Result<SurfaceFrame> decode(std::span<std::uint8_t const> bytes);

    friend bool operator==(SurfaceFrame const&, SurfaceFrame const&) = default;
};

} // namespace orvo_callstream::stream
