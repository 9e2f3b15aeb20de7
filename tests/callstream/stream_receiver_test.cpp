// How a receiver follows a stream that loses frames, changes shape or carries
// malformed bytes. Real H.264 (and VP9) units from a real sender.

#include "callstream/stream_receiver.h"
#include "callstream/surface_frame.h"
#include "coder_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace callstream_test;
using orvo_callstream::session::VideoStreamReceiver;
using orvo_callstream::stream::SurfaceFrame;
using Bytes = std::vector<std::uint8_t>;

// One push to the receiver and what should come out of it: a single decoded frame of
// decoded_width, or nothing.
struct Push {
    Bytes bytes;
    std::optional<std::uint32_t> decoded_width; // nothing: no frame expected
};

// Rewraps the same coded unit under another stream id, so the receiver sees identical picture data
// arriving on a new stream.
Bytes with_stream_id(Bytes const& bytes, std::uint32_t stream_id)
{
    auto frame = *SurfaceFrame::decode(bytes);
    frame.stream_id = stream_id;
    return *frame.encode();
}

class Receiver : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto const missing = missing_support(CodecId::H264); !missing.empty())
            GTEST_SKIP() << missing;
        // 20 per second: key frames at 0 and 40.
        auto const sent = send_stream(CodecId::H264, 320, 240, 42, 20);
        // At 20 offers per second, below the sender's 30 fps, every one of the 42 offers should
        // produce a unit.
        ASSERT_EQ(sent.size(), 42u);
        for (auto const& unit : sent)
            main.push_back(unit.bytes);
    }

    Push frame(std::size_t i) const { return {main[i], 320}; }
    Push dropped(std::size_t i) const { return {main[i], std::nullopt}; }
    // Appends units from `from` up to but not including `to`, expecting a frame from each if
    // decoded is true, else nothing.
    void frames(std::vector<Push>& into, std::size_t from, std::size_t to, bool decoded) const
    {
        for (std::size_t i = from; i < to; ++i)
            into.push_back(decoded ? frame(i) : dropped(i));
    }

    // Feeds the pushes in order to one fresh receiver. Where a frame is expected, exactly one must
    // come out, with the expected width.
    static void play(char const* name, std::vector<Push> const& pushes)
    {
        VideoStreamReceiver receiver;
        for (std::size_t i = 0; i < pushes.size(); ++i) {
            auto const out = receiver.push(pushes[i].bytes);
            if (!pushes[i].decoded_width) {
                EXPECT_TRUE(out.empty()) << name << ": push " << i << " should give nothing";
                continue;
            }
            ASSERT_EQ(out.size(), 1u) << name << ": push " << i << " should give a frame";
            EXPECT_EQ(out.front().width, *pushes[i].decoded_width) << name << ": push " << i;
        }
    }

    std::vector<Bytes> main;
};

TEST_F(Receiver, ALostFrameStopsDecodingUntilTheNextKeyFrame)
{
    std::vector<Push> pushes;
    frames(pushes, 0, 6, true);
    // Units 7 to 39 follow the gap and give nothing. Unit 40, a key frame per SetUp, brings
    // decoding back.
    frames(pushes, 7, 40, false); // frame 6 never arrives
    frames(pushes, 40, 42, true);
    play("lost frame", pushes);
}

TEST_F(Receiver, AUnitThatDoesNotDecodeStopsDecodingUntilTheNextKeyFrame)
{
    auto damaged = *SurfaceFrame::decode(main[2]);
    // The header stays valid, but 200 bytes of filler replace the coded unit, so only the decoder
    // can reject it.
    damaged.unit.assign(200, 0x5a);
    std::vector<Push> pushes = {frame(0), frame(1), {*damaged.encode(), std::nullopt}};
    frames(pushes, 3, 40, false);
    frames(pushes, 40, 42, true);
    play("damaged unit", pushes);
}

TEST_F(Receiver, IgnoresMalformedBytesWithoutLosingItsPlace)
{
    // One byte short, so the unit length in the header overruns the bytes.
    Bytes const truncated(main[2].begin(), main[2].end() - 1);
    Bytes unknown_version = main[2];
    // Byte 4 of a surface frame is its version.
    unknown_version[4] = 9;
    // Frames 2 and 3 still decode after the malformed pushes, so none of them disturbed the
    // receiver's place in the stream.
    play("malformed", {
                          frame(0),
                          frame(1),
                          {{}, std::nullopt},
                          {{'n', 'o', 'i', 's', 'e'}, std::nullopt},
                          {truncated, std::nullopt},
                          {unknown_version, std::nullopt},
                          frame(2),
                          frame(3),
                      });
}

TEST_F(Receiver, StartsAfreshWhenTheStreamChangesShape)
{
    auto const small = send_stream(CodecId::H264, 160, 120, 2, 30);
    ASSERT_EQ(small.size(), 2u);
    // The 160 × 120 stream starts with a key frame and decodes at once. Back on the 320 × 240
    // stream, delta unit 2 gives nothing until key frame 40 arrives.
    play("size change", {frame(0), frame(1), {small[0].bytes, 160}, {small[1].bytes, 160}, dropped(2), frame(40)});
    // Under stream id 2, delta unit 2 has no key frame before it, while key frame 40 under that id
    // decodes.
    play("stream id change", {frame(0), frame(1), {with_stream_id(main[2], 2), std::nullopt},
                              {with_stream_id(main[40], 2), 320}, {with_stream_id(main[41], 2), 320}});
}

TEST_F(Receiver, StartsAfreshWhenTheCodecChanges)
{
    if (auto const missing = missing_support(CodecId::Vp9); !missing.empty())
        GTEST_SKIP() << missing;
    auto const vp9 = send_stream(CodecId::Vp9, 320, 240, 2, 30);
    ASSERT_EQ(vp9.size(), 2u);
    // The VP9 key frame decodes straight after H.264 frames. Returning to H.264 then needs key
    // frame 40.
    play("codec change", {frame(0), frame(1), {vp9[0].bytes, 320}, {vp9[1].bytes, 320}, dropped(2), frame(40)});
}

TEST_F(Receiver, FollowsASenderThatRestartsWithAKeyFrame)
{
    // A new sender of the same shape numbers its frames from 0 again.
    auto const restarted = send_stream(CodecId::H264, 320, 240, 2, 30);
    ASSERT_EQ(restarted.size(), 2u);
    // The restarted sender's key frame decodes straight after frame 2 even though its numbering
    // starts again.
    play("restart", {frame(0), frame(1), frame(2), {restarted[0].bytes, 320}, {restarted[1].bytes, 320}});
}

} // namespace
