// Every codec this machine can encode, through the encoder, the stream sender
// and receiver, and the decoder, on a moving test picture.

#include "callstream/decoder.h"
#include "callstream/encoder.h"
#include "callstream/stream_receiver.h"
#include "callstream/surface_frame.h"
#include "coder_support.h"
#include "synthetic_video.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

using namespace callstream_test;
using orvo_callstream::decoder::DecodedFrame;
using orvo_callstream::decoder::VideoDecoder;
using orvo_callstream::encoder::VideoEncoder;
using orvo_callstream::session::VideoStreamReceiver;
using orvo_callstream::stream::SurfaceFrame;

// Good coding of the test picture gives 36 to 45 dB; a wrong YUV range or
// matrix in either conversion gives 30 to 32, swapped channels far less.
constexpr double min_psnr_db = 33.0;
constexpr int colour_tolerance = 20;

class Coder : public ::testing::TestWithParam<CodecId> {
protected:
    void SetUp() override
    {
        if (auto const missing = missing_support(GetParam()); !missing.empty())
            GTEST_SKIP() << missing;
    }
};

// The decoded picture looks like picture `index`: close overall, and the
// moving square where it should be, in its colour.
void expect_matches_picture(DecodedFrame const& frame, std::uint32_t width, std::uint32_t height, std::uint32_t index)
{
    ASSERT_EQ(frame.width, width);
    ASSERT_EQ(frame.height, height);
    ASSERT_EQ(frame.pixels.size(), std::size_t {width} * height * 4);
    auto const original = moving_picture(width, height, index);
    EXPECT_GT(psnr(frame.pixels, original), min_psnr_db) << "picture " << index;
    auto const centre = square_centre(width, height, index);
    Rgb const seen = pixel_at(frame.pixels, width, centre.x, centre.y);
    EXPECT_NEAR(seen.r, square_colour.r, colour_tolerance) << "picture " << index;
    EXPECT_NEAR(seen.g, square_colour.g, colour_tolerance) << "picture " << index;
    EXPECT_NEAR(seen.b, square_colour.b, colour_tolerance) << "picture " << index;
}

std::set<std::uint32_t> key_frame_numbers(std::vector<SentFrame> const& sent)
{
    std::set<std::uint32_t> keys;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        auto frame = SurfaceFrame::decode(sent[i].bytes);
        EXPECT_TRUE(frame) << frame.error();
        if (!frame)
            continue;
        EXPECT_EQ(frame->frame_number, i);
        if (frame->key_frame)
            keys.insert(sent[i].index);
    }
    return keys;
}

TEST_P(Coder, EncoderToDecoderKeepsEachPicture)
{
    constexpr std::uint32_t width = 640, height = 480;
    auto encoder = VideoEncoder::create(GetParam(), width, height, 30);
    ASSERT_TRUE(encoder) << encoder.error();
    VideoDecoder decoder(GetParam());
    for (std::uint32_t i = 0; i < 8; ++i) {
        auto unit = encoder->encode_unit(moving_picture(width, height, i), 33 * i);
        ASSERT_TRUE(unit) << unit.error();
        ASSERT_TRUE(*unit) << "no unit for picture " << i;
        EXPECT_EQ((*unit)->key_frame, i == 0) << "picture " << i;
        auto frame = decoder.decode((*unit)->bytes);
        ASSERT_TRUE(frame) << "no picture decoded from unit " << i;
        expect_matches_picture(*frame, width, height, i);
    }
}

TEST_P(Coder, SenderToReceiverKeepsEachPicture)
{
    constexpr std::uint32_t width = 640, height = 480;
    auto const sent = send_stream(GetParam(), width, height, 8, 30);
    ASSERT_EQ(sent.size(), 8u);
    VideoStreamReceiver receiver;
    for (auto const& unit : sent) {
        auto frames = receiver.push(unit.bytes);
        ASSERT_EQ(frames.size(), 1u) << "picture " << unit.index;
        expect_matches_picture(frames.front(), width, height, unit.index);
    }
}

TEST_P(Coder, SenderKeyFramesComeFirstAndEveryTwoSecondsOfInstants)
{
    // Offered at 20 per second, below the frame rate of 30: every picture is
    // sent, and 2 s are 40 pictures, not the 60 a count at 30 would give.
    auto const sent = send_stream(GetParam(), 320, 240, 100, 20);
    ASSERT_EQ(sent.size(), 100u);
    EXPECT_EQ(key_frame_numbers(sent), (std::set<std::uint32_t> {0, 40, 80}));
}

TEST_P(Coder, EncoderStillMakesKeyFramesWhenPresentationTimeStandsStill)
{
    // Every 2 × frame rate pictures.
    auto encoder = VideoEncoder::create(GetParam(), 320, 240, 30);
    ASSERT_TRUE(encoder) << encoder.error();
    std::set<std::uint32_t> keys;
    for (std::uint32_t i = 0; i < 130; ++i) {
        auto unit = encoder->encode_unit(moving_picture(320, 240, i), 0);
        ASSERT_TRUE(unit) << unit.error();
        if (*unit && (*unit)->key_frame)
            keys.insert(i);
    }
    EXPECT_EQ(keys, (std::set<std::uint32_t> {0, 60, 120}));
}

TEST_P(Coder, ReceiverJoiningMidStreamStartsAtTheNextKeyFrame)
{
    // Key frames at pictures 0, 40 and 80 (2 s apart at 20 per second).
    auto const sent = send_stream(GetParam(), 320, 240, 60, 20);
    ASSERT_EQ(sent.size(), 60u);
    VideoStreamReceiver receiver;
    for (std::size_t i = 10; i < sent.size(); ++i) {
        auto frames = receiver.push(sent[i].bytes);
        if (i < 40) {
            EXPECT_TRUE(frames.empty()) << "delta frame " << i << " decoded without its key frame";
            continue;
        }
        ASSERT_EQ(frames.size(), 1u) << "picture " << i;
        expect_matches_picture(frames.front(), 320, 240, sent[i].index);
    }
}

TEST_P(Coder, DecoderFedGarbageGivesNothingAndRecovers)
{
    auto encoder = VideoEncoder::create(GetParam(), 320, 240, 30);
    ASSERT_TRUE(encoder) << encoder.error();
    auto key = encoder->encode_unit(moving_picture(320, 240, 0), 0);
    ASSERT_TRUE(key && *key) << "no key frame";
    std::vector<std::uint8_t> const& key_bytes = (*key)->bytes;

    std::vector<std::uint8_t> noise(4096);
    std::srand(7);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(std::rand());
    std::vector<std::uint8_t> start_codes_of_noise = {0, 0, 0, 1};
    start_codes_of_noise.insert(start_codes_of_noise.end(), noise.begin(), noise.begin() + 512);

    struct Case {
        char const* name;
        std::vector<std::uint8_t> bytes;
    };
    Case const cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"zeros", std::vector<std::uint8_t>(1000, 0)},
        {"noise", noise},
        {"a start code and noise", start_codes_of_noise},
    };
    VideoDecoder decoder(GetParam());
    for (auto const& c : cases)
        EXPECT_FALSE(decoder.decode(c.bytes)) << c.name;

    // Damaged units may or may not give a (damaged) picture; they must not crash.
    std::vector<std::uint8_t> const first_half(key_bytes.begin(), key_bytes.begin() + key_bytes.size() / 2);
    std::vector<std::uint8_t> scrambled = key_bytes;
    for (std::size_t i = scrambled.size() / 4; i < scrambled.size(); i += 7)
        scrambled[i] ^= 0x5a;
    for (auto const& damaged : {first_half, scrambled}) {
        if (auto frame = decoder.decode(damaged)) {
            EXPECT_EQ(frame->pixels.size(), std::size_t {frame->width} * frame->height * 4);
        }
    }

    auto frame = decoder.decode(key_bytes);
    ASSERT_TRUE(frame) << "a good key frame after garbage did not decode";
    expect_matches_picture(*frame, 320, 240, 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, Coder, ::testing::ValuesIn(all_codecs), codec_test_name);

} // namespace
