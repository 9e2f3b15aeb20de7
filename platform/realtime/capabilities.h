#pragma once

// Video codec capabilities of a machine and the choice of a codec for a call:
// the sender encodes one codec that every receiver can decode, in hardware
// where possible.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace media::realtime {

enum class VideoCodec : std::uint8_t {
    H264 = 0,
    HevcMain10 = 1,
    Vp9 = 2,
    Av1 = 3,
};

// "h264", "hevc-main10", "vp9", "av1".
std::string_view label(VideoCodec codec);
std::optional<VideoCodec> codec_for_label(std::string_view label);

// Sorted by codec id, without duplicates.
using CodecSet = std::vector<VideoCodec>;
CodecSet make_codec_set(std::vector<VideoCodec> codecs);

struct CodecCapabilities {
    CodecSet hardware_decode;
    CodecSet software_decode;
    CodecSet hardware_encode;
    CodecSet software_encode;

    static std::vector<std::string> labels(CodecSet const& codecs);
    // What to assume of a peer that never said: software H.264 decoding,
    // which every version of the application had.
    static CodecCapabilities legacy_peer();

    friend bool operator==(CodecCapabilities const&, CodecCapabilities const&) = default;
};

// A codec the local machine can encode and every peer can decode; among
// those, the one most peers decode in hardware, then one the local machine
// encodes in hardware, then the cheapest to encode in software (H.264, VP9,
// AV1, HEVC). Nothing when there is no such codec.
std::optional<VideoCodec> negotiate(CodecCapabilities const& local, std::span<CodecCapabilities const> peers);

} // namespace media::realtime
