#include "wire_frame/frame.h"
#include "wire_frame/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using wire_frame::FrameError;
using Bytes = std::vector<std::uint8_t>;

constexpr wire_frame::FrameLimits media_limits{2'097'431};

struct Outcome {
    std::vector<Bytes> frames;
    std::optional<FrameError> error;
    bool ended_cleanly = false;
};

// Feeds `stream` in pieces of `chunk` bytes and then ends it.
Outcome read_stream(Bytes const& stream, std::size_t chunk, wire_frame::FrameLimits limits = media_limits)
{
    Outcome out;
    wire_frame::FrameReader reader(limits);
    std::span<std::uint8_t const> rest(stream);
    while (!rest.empty()) {
        auto const take = std::min(chunk, rest.size());
        out.error = reader.feed(rest.first(take), [&](Bytes&& frame) {
            out.frames.push_back(std::move(frame));
            return true;
        });
        if (out.error) return out;
        rest = rest.subspan(take);
    }
    out.error = reader.finish();
    out.ended_cleanly = !out.error;
    return out;
}

Bytes framed(Bytes const& payload)
{
    auto const prefix = std::get<wire_frame::Prefix>(wire_frame::frame_prefix(payload.size(), media_limits));
    Bytes out(prefix.size() + payload.size());
    std::copy(prefix.begin(), prefix.end(), out.begin());
    std::copy(payload.begin(), payload.end(), out.begin() + prefix.size());
    return out;
}

TEST(FrameReader, StreamsReadTheSameWhateverTheChunking)
{
    struct Case {
        char const* name;
        Bytes stream;
        std::vector<Bytes> frames;
        std::optional<FrameError> error;
    };
    Case const cases[] = {
        {"five byte frame", {0, 0, 0, 5, 1, 2, 3, 4, 5}, {{1, 2, 3, 4, 5}}, std::nullopt},
        {"two frames", {0, 0, 0, 1, 9, 0, 0, 0, 2, 7, 8}, {{9}, {7, 8}}, std::nullopt},
        {"nothing at all", {}, {}, std::nullopt},
        {"zero prefix", {0, 0, 0, 0, 1}, {}, FrameError::EmptyFrame},
        {"zero prefix after a frame", {0, 0, 0, 1, 9, 0, 0, 0, 0}, {{9}}, FrameError::EmptyFrame},
        {"ends after two prefix bytes", {0, 0, 0, 1, 9, 0, 0}, {{9}}, FrameError::TruncatedPrefix},
        {"ends inside a payload", {0, 0, 0, 3, 1, 2}, {}, FrameError::TruncatedPayload},
        {"announces one byte too many", {0, 0x20, 0x01, 0x18, 1}, {}, FrameError::OversizedFrame},
        {"announces four gigabytes", {0xFF, 0xFF, 0xFF, 0xFF}, {}, FrameError::OversizedFrame},
    };
    for (auto const& c : cases) {
        for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
            auto const out = read_stream(c.stream, chunk);
            EXPECT_EQ(out.frames, c.frames) << c.name << ", chunks of " << chunk;
            EXPECT_EQ(out.error, c.error) << c.name << ", chunks of " << chunk;
        }
    }
}

TEST(FrameReader, TheLargestFrameIsReadAndOneMoreIsRefusedBeforeItsPayload)
{
    Bytes largest(media_limits.max_payload, 0xAB);
    auto const out = read_stream(framed(largest), 65'536);
    ASSERT_EQ(out.frames.size(), 1u);
    EXPECT_EQ(out.frames[0], largest);
    EXPECT_TRUE(out.ended_cleanly);

    // The prefix alone is enough to refuse: no payload byte follows.
    wire_frame::FrameReader reader(media_limits);
    Bytes const too_big{0x00, 0x20, 0x01, 0x18};
    bool saw_frame = false;
    EXPECT_EQ(reader.feed(too_big, [&](Bytes&&) { return saw_frame = true; }), FrameError::OversizedFrame);
    EXPECT_FALSE(saw_frame);
}

TEST(FrameReader, StopsTakingInputWhenTheConsumerRefuses)
{
    wire_frame::FrameReader reader(media_limits);
    Bytes const two{0, 0, 0, 1, 1, 0, 0, 0, 1, 2};
    int frames = 0;
    EXPECT_EQ(reader.feed(two, [&](Bytes&&) { ++frames; return false; }), std::nullopt);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(reader.stopped());
}

TEST(FramePrefix, IsBigEndianAndRefusesEmptyAndOversizedPayloads)
{
    auto const prefix = wire_frame::frame_prefix(0x01020304, {0x7FFFFFFF});
    ASSERT_TRUE(std::holds_alternative<wire_frame::Prefix>(prefix));
    EXPECT_EQ(std::get<wire_frame::Prefix>(prefix), (wire_frame::Prefix{1, 2, 3, 4}));

    EXPECT_EQ(std::get<FrameError>(wire_frame::frame_prefix(0, media_limits)), FrameError::EmptyFrame);
    EXPECT_TRUE(std::holds_alternative<wire_frame::Prefix>(wire_frame::frame_prefix(2'097'431, media_limits)));
    EXPECT_EQ(std::get<FrameError>(wire_frame::frame_prefix(2'097'432, media_limits)), FrameError::OversizedFrame);
    EXPECT_EQ(std::get<FrameError>(wire_frame::frame_prefix(std::size_t{1} << 33, {0xFFFFFFFF})),
              FrameError::OversizedFrame);
}

} // namespace
