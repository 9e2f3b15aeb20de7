#pragma once

// Shared by the coder suites: the codecs to run, skipping those this
// machine's FFmpeg cannot encode or decode, and a stream of surface frames
// made by a real sender.

#include "callstream/codec.h"
#include "callstream/stream_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace callstream_test {

using orvo_callstream::CodecId;

inline constexpr CodecId all_codecs[] = {CodecId::H264, CodecId::HevcMain10, CodecId::Vp9, CodecId::Av1};

std::string codec_test_name(::testing::TestParamInfo<CodecId> const& info);

// Empty when the codec can be encoded and decoded here, else what is missing.
std::string missing_support(CodecId codec);

struct SentFrame {
    std::uint32_t index; // the picture's number in moving_picture
    std::vector<std::uint8_t> bytes;
};

// `count` pictures of the moving test picture offered to a sender at
// `offer_rate` pictures per second; the units it sent, in order. Fails the
// test on any sender error.
std::vector<SentFrame> send_stream(CodecId codec, std::uint32_t width, std::uint32_t height, std::uint32_t count,
                                   std::uint32_t offer_rate);

// The instant of picture `index` offered at `rate` per second, from a fixed start.
orvo_callstream::session::VideoStreamSender::Instant offer_instant(std::uint32_t index, std::uint32_t rate);

} // namespace callstream_test
