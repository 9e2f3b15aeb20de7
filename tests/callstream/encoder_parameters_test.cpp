// What the encoder and the stream sender refuse, and how they say it.

#include "callstream/encoder.h"
#include "callstream/stream_sender.h"
#include "coder_support.h"

#include <gtest/gtest.h>

namespace {

using namespace callstream_test;
using orvo_callstream::encoder::VideoEncoder;
using orvo_callstream::session::VideoStreamSender;

TEST(EncoderParameters, RefusesWhatNoCodecCanEncode)
{
    struct Case {
        CodecId codec;
        std::uint32_t width, height, frame_rate;
        char const* error_part;
    };
    // Each case breaks exactly one rule. The error only has to contain error_part, not match the
    // whole message.
    Case const cases[] = {
        {static_cast<CodecId>(4), 640, 480, 30, "unknown codec id 4"},
        {CodecId::H264, 0, 480, 30, "outside"},
        {CodecId::H264, 640, 0, 30, "outside"},
        {CodecId::H264, 4098, 480, 30, "outside"},
        {CodecId::H264, 641, 480, 30, "even"},
        {CodecId::H264, 640, 481, 30, "even"},
        {CodecId::H264, 640, 480, 0, "frame rate 0"},
        {CodecId::H264, 640, 480, 241, "frame rate 241"},
    };
    for (auto const& c : cases) {
        auto encoder = VideoEncoder::create(c.codec, c.width, c.height, c.frame_rate);
        ASSERT_FALSE(encoder) << c.width << "×" << c.height << " at " << c.frame_rate;
        EXPECT_NE(encoder.error().find(c.error_part), std::string::npos) << encoder.error();
    }
}

TEST(EncoderParameters, RefusesAPictureOfTheWrongSize)
{
    if (auto const missing = missing_support(CodecId::H264); !missing.empty())
        GTEST_SKIP() << missing;
    auto encoder = VideoEncoder::create(CodecId::H264, 64, 48, 30);
    ASSERT_TRUE(encoder) << encoder.error();
    // These sizes sit around the required 64 × 48 × 4 = 12288 bytes of RGBA: empty, one byte
    // short, one pixel extra, and a packed RGB picture of 9216 bytes. Each must be refused with
    // both sizes named.
    for (std::size_t size : {std::size_t {0}, std::size_t {64 * 48 * 4 - 1}, std::size_t {64 * 48 * 4 + 4}, std::size_t {64 * 48 * 3}}) {
        auto unit = encoder->encode_unit(std::vector<std::uint8_t>(size, 0), 0);
        ASSERT_FALSE(unit) << size << " bytes";
        EXPECT_NE(unit.error().find("12288 bytes, not " + std::to_string(size)), std::string::npos) << unit.error();
    }
    // The refusals leave the encoder working.
    auto unit = encoder->encode_unit(std::vector<std::uint8_t>(64 * 48 * 4, 0), 0);
    ASSERT_TRUE(unit) << unit.error();
    // The first picture actually accepted yields a unit, and it is a key frame.
    EXPECT_TRUE(*unit && (*unit)->key_frame);
}

TEST(EncoderParameters, SenderThatCannotEncodeSaysWhyOnEveryOffer)
{
    // 641 is odd, so the sender cannot make its encoder, but constructing the sender itself does
    // not fail. Each offer must report the reason and name the size.
    VideoStreamSender sender(CodecId::H264, 641, 480, 30);
    // Two offers show that the refusal is repeated on every offer rather than reported once.
    for (int i = 0; i < 2; ++i) {
        auto offered = sender.offer_frame(std::vector<std::uint8_t>(641 * 480 * 4), offer_instant(i, 30));
        ASSERT_FALSE(offered);
        EXPECT_NE(offered.error().find("641×480"), std::string::npos) << offered.error();
    }
}

} // namespace
