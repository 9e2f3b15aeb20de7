#pragma once

// The video codecs of a call, by the numbers peers exchange, and the frame
// sizes the coder accepts.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvo_callstream {

enum class CodecId : std::uint8_t {
    H264 = 0,
    HevcMain10 = 1,
    Vp9 = 2,
    Av1 = 3,
};

// Nothing for a number that names no codec.
std::optional<CodecId> codec_from_number(std::uint32_t number);
// "H.264", "HEVC Main 10", "VP9", "AV1"; "an unknown codec" outside the enum.
std::string_view codec_name(CodecId codec);

// Up to 4K in either direction; larger frames are refused rather than allowed
// to exhaust memory.
inline constexpr std::uint32_t max_frame_side = 4096;

} // namespace orvo_callstream
