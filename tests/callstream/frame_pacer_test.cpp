#include "callstream/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using orvo_callstream::session::FramePacer;
using namespace std::chrono_literals;

// Which of the offers at these times (from a fixed start) the pacer admits.
std::vector<bool> admitted(std::vector<std::chrono::nanoseconds> const& offsets, std::uint32_t frame_rate = 30)
{
    FramePacer pacer(frame_rate);
    FramePacer::Instant const start = FramePacer::Instant {} + 1h;
    std::vector<bool> out;
    for (auto offset : offsets)
        out.push_back(pacer.admit(start + offset));
    return out;
}

std::vector<std::chrono::nanoseconds> evenly(std::uint32_t count, std::uint32_t per_second)
{
    std::vector<std::chrono::nanoseconds> out;
    for (std::uint32_t i = 0; i < count; ++i)
        out.push_back(std::chrono::nanoseconds(std::int64_t {i} * 1'000'000'000 / per_second));
    return out;
}

std::size_t count(std::vector<bool> const& admitted)
{
    return static_cast<std::size_t>(std::count(admitted.begin(), admitted.end(), true));
}

TEST(FramePacer, KeepsToTheFrameRateOverTime)
{
    struct Case {
        std::uint32_t offered_per_second;
        std::size_t admitted_in_two_seconds;
    };
    Case const cases[] = {
        {10, 20},  // slower than the rate: every frame
        {30, 60},  // at the rate: every frame
        {60, 60},  // twice the rate: every other frame
        {45, 60},  // between: the rate, not the offers
        {240, 60}, // far faster: still the rate
    };
    for (auto const& c : cases) {
        auto const offers = evenly(2 * c.offered_per_second, c.offered_per_second);
        // Frames are taken up to a quarter interval early, so one more may fit at the end.
        EXPECT_NEAR(double(count(admitted(offers))), double(c.admitted_in_two_seconds), 1.0)
            << c.offered_per_second << " per second";
    }
}

TEST(FramePacer, TakesTheFirstFrameAndSkipsOnesThatComeTooSoon)
{
    EXPECT_EQ(admitted({0ms, 1ms, 10ms, 20ms, 34ms}), (std::vector<bool> {true, false, false, false, true}));
}

TEST(FramePacer, AllowsCaptureJitterWithoutLosingFrames)
{
    // Frames a few milliseconds early or late against a 30 fps grid are all taken.
    auto const taken = admitted({0ms, 31ms, 68ms, 97ms, 135ms, 164ms, 199ms});
    EXPECT_EQ(count(taken), 7u);
}

TEST(FramePacer, DoesNotBurstAfterAStall)
{
    // After a second of nothing, one frame is taken, and the grid restarts there.
    auto const taken = admitted({0ms, 1000ms, 1005ms, 1020ms, 1034ms});
    EXPECT_EQ(taken, (std::vector<bool> {true, true, false, false, true}));
}

} // namespace
