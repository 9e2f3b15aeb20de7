#include "call_fakes.h"

#include "media/audio_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace {

using namespace chat;
using namespace chat::media;
using namespace chat::media::testing;

// Runs frames until `done` or about three seconds passed.
template <class Frame, class Done>
bool frames_until(Frame frame, Done done)
{
    for (int i = 0; i < 300 && !done(); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST(AudioPipeline, MicrophoneGivesOpusPacketsAndABurstIsTrimmedToTheMostAPacketMayWait)
{
    auto microphone = MicrophoneCapture::start();
    ASSERT_TRUE(microphone);
    std::vector<std::vector<std::uint8_t>> packets;
    ASSERT_TRUE(frames_until([&] { for (auto& p : microphone->drain()) packets.push_back(std::move(p)); },
                             [&] { return packets.size() >= 10; }));
    for (auto const& packet : packets) {
        ASSERT_FALSE(packet.empty());
        // An Opus packet's first byte says 20 ms frames of one channel, whatever the mode.
        EXPECT_EQ(packet[0] & 0x04, 0) << "stereo";
    }

    auto playback = AudioPlayback::start();
    ASSERT_TRUE(playback);
    ASSERT_TRUE(frames_until([] {}, [&] { return playback->running_time_ms().has_value(); }));
    for (int round = 0; round < 2; ++round)
        for (auto const& packet : packets) playback->push(packet);
    auto const next = playback->next_pts_ms();
    playback->push({});
    EXPECT_EQ(playback->next_pts_ms(), next) << "an empty packet takes no time";
    // Twenty packets or more at once: those past the largest lead are dropped, not queued.
    auto const now = *playback->running_time_ms();
    EXPECT_GT(next, now);
    EXPECT_LE(next, now + PlayoutTimeline::max_lead_ms + PlayoutTimeline::packet_ms);
}

TEST(PlayoutTimeline, PacketsAreStampedBackToBackCloseToTheClock)
{
    struct Arrival {
        std::optional<std::uint64_t> now_ms;
        std::optional<std::uint64_t> pts_ms;
    };
    struct Case {
        char const* name;
        std::vector<Arrival> arrivals;
    };
    std::vector<Case> const cases = {
        {"before the clock runs, back to back from 0", {{{}, 0}, {{}, 20}, {{}, 40}}},
        {"late start: restarted just ahead of the clock", {{5000, 5020}, {5020, 5040}, {5040, 5060}}},
        {"a gap restarts the timeline instead of playing late", {{0, 0}, {20, 20}, {900, 920}, {920, 940}}},
        {"jitter inside a window plays in order", {{100, 120}, {125, 140}, {140, 160}, {145, 180}, {150, 200}}},
    };
    for (auto const& c : cases) {
        PlayoutTimeline timeline;
        for (std::size_t i = 0; i < c.arrivals.size(); ++i)
            EXPECT_EQ(timeline.place(c.arrivals[i].now_ms), c.arrivals[i].pts_ms) << c.name << ", packet " << i;
    }
}

TEST(PlayoutTimeline, ABurstIsPlayedThenTrimmedBackToOnePacketOfLead)
{
    PlayoutTimeline timeline;
    // A steady stream keeps one packet of lead and loses nothing.
    for (std::uint64_t now = 1000; now < 2000; now += 20) ASSERT_EQ(timeline.place(now), now + 20) << "at " << now;
    // Twelve more packets at once (a stall): up to the largest lead they play.
    int played = 0;
    for (int i = 0; i < 12; ++i) played += timeline.place(2000).has_value();
    EXPECT_EQ(played, int(PlayoutTimeline::max_lead_ms / PlayoutTimeline::packet_ms));
    EXPECT_EQ(timeline.next_pts_ms(), 2000 + PlayoutTimeline::max_lead_ms + PlayoutTimeline::packet_ms);
    // Then live packets every 20 ms: one is dropped per window, quicker while the queue is long, until the lead
    // is back to one packet.
    int dropped = 0;
    std::uint64_t last_drop = 0;
    for (std::uint64_t now = 2020; now <= 6000; now += 20) {
        if (timeline.place(now))
            continue;
        ++dropped;
        auto const lead = timeline.next_pts_ms() - now;
        EXPECT_GE(now - last_drop, lead >= PlayoutTimeline::long_queue_ms ? PlayoutTimeline::long_queue_window_ms
                                                                          : PlayoutTimeline::window_ms)
            << "at " << now;
        last_drop = now;
    }
    EXPECT_EQ(dropped, 5);
    EXPECT_LT(last_drop, 3200u) << "a second after the burst";
    EXPECT_EQ(timeline.next_pts_ms(), 6040u) << "the packet arriving at 6020 waits one packet's time";
}

std::atomic<int> packets_announced = 0;
void count_packet() { ++packets_announced; }

TEST(AudioPipeline, EachEncodedPacketIsAnnouncedBeforeAnyoneDrains)
{
    auto microphone = MicrophoneCapture::start(count_packet);
    ASSERT_TRUE(microphone);
    // Not drained: only the notice can tell that packets wait.
    ASSERT_TRUE(frames_until([] {}, [] { return packets_announced >= 3; }));
    auto const announced = packets_announced.load();
    EXPECT_GE(microphone->drain().size(), std::min(announced, 8)) << "the sink keeps the last 8";
}

TEST(CallAudio, TheMicrophoneGoesOutNumberedWhileUnmutedAndPeersArePlayed)
{
    FakeHost host;
    CallSession call;
    auto transport = std::make_unique<RecordingTransport>();
    auto* wire = transport.get();
    call.media.media_transport = std::move(transport);
    call.local_call.audio_only = true; // the microphone alone numbers the packets
    join_call(call, host, "c_voice");

    ASSERT_TRUE(frames_until([&] { maintain_call(call, host); }, [&] { return wire->sent.size() >= 5; }));
    for (std::size_t i = 0; i < wire->sent.size(); ++i) {
        auto const& packet = wire->sent[i];
        EXPECT_EQ(packet.sender, "u_me");
        EXPECT_EQ(packet.kind, MediaKind::Microphone);
        EXPECT_EQ(packet.sequence, i);
        EXPECT_EQ(packet.timestamp, (MediaTimestamp{i * 20 / 1000, std::uint32_t(i * 20 % 1000 * 1'000'000)}));
    }

    // Muted, the capture goes and nothing more is sent.
    toggle_mute(call, host);
    maintain_call(call, host);
    EXPECT_FALSE(call.audio.microphone);
    auto const sent = wire->sent.size();
    maintain_call(call, host);
    EXPECT_EQ(wire->sent.size(), sent);

    // A peer's packets are played; own ones are not, nor are other kinds.
    auto const speech = wire->sent.front().payload;
    wire->inbox = {MediaPacket{"u_peer", speech, {}, 0, MediaKind::Microphone},
                   MediaPacket{"u_me", speech, {}, 7, MediaKind::Microphone},
                   MediaPacket{"u_peer", {1, 2, 3}, {}, 1, MediaKind::CameraFrame},
                   MediaPacket{"u_peer", speech, {}, 2, MediaKind::Microphone}};
    maintain_call(call, host);
    ASSERT_EQ(call.audio.playbacks.size(), 1u);
    ASSERT_TRUE(call.audio.playbacks.contains("u_peer"));
    auto const& peer = call.audio.playbacks.at("u_peer");
    EXPECT_TRUE(call.video.camera_frames.empty()) << "three bytes are no picture";

    // Another peer gets a playback of their own, so neither waits behind the other.
    wire->inbox = {MediaPacket{"u_other", speech, {}, 0, MediaKind::Microphone}};
    maintain_call(call, host);
    EXPECT_EQ(call.audio.playbacks.size(), 2u);

    // Deafened, peers are not fed to their playbacks, which stay for the call.
    auto const before_deafen = peer.next_pts_ms();
    toggle_deafen(call, host);
    wire->inbox = {MediaPacket{"u_peer", speech, {}, 3, MediaKind::Microphone}};
    maintain_call(call, host);
    ASSERT_EQ(call.audio.playbacks.size(), 2u);
    EXPECT_EQ(call.audio.playbacks.at("u_peer").next_pts_ms(), before_deafen);

    leave_call(call, host);
    maintain_call(call, host);
    EXPECT_TRUE(call.audio.playbacks.empty());
    EXPECT_FALSE(call.audio.microphone);
}

TEST(CallAudio, TheSequenceLimitStopsMediaWithANotice)
{
    FakeHost host;
    CallSession call;
    join_call(call, host, "c_voice");
    ASSERT_TRUE(frames_until([&] { maintain_call(call, host); }, [&] { return call.media.media_sequence > 0; }));
    ASSERT_TRUE(call.audio.microphone);
    call.media.media_sequence = std::numeric_limits<std::uint64_t>::max();
    ASSERT_TRUE(frames_until([&] { maintain_call(call, host); }, [&] { return call.media.call_notice.has_value(); }));
    EXPECT_EQ(*call.media.call_notice, "Media stopped: stream sequence limit reached. Leave and rejoin to restart it.");
}

} // namespace
