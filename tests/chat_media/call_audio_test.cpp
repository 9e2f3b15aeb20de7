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

TEST(AudioPipeline, MicrophoneGivesOpusPacketsAndPlaybackStampsEachTwentyMilliseconds)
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
    for (auto const& packet : packets) playback->push(packet);
    playback->push({});
    EXPECT_EQ(playback->next_pts_ms(), 20 * packets.size());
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

    // A peer's packets are played in arrival order; own and other kinds are not.
    auto const speech = wire->sent.front().payload;
    wire->inbox = {MediaPacket{"u_peer", speech, {}, 0, MediaKind::Microphone},
                   MediaPacket{"u_me", speech, {}, 7, MediaKind::Microphone},
                   MediaPacket{"u_peer", {1, 2, 3}, {}, 1, MediaKind::CameraFrame},
                   MediaPacket{"u_peer", speech, {}, 2, MediaKind::Microphone}};
    maintain_call(call, host);
    ASSERT_TRUE(call.audio.playback);
    EXPECT_EQ(call.audio.playback->next_pts_ms(), 40u);
    EXPECT_TRUE(call.video.camera_frames.empty()) << "three bytes are no picture";

    // Deafened, peers are not fed to the playback, which stays for the call.
    toggle_deafen(call, host);
    wire->inbox = {MediaPacket{"u_peer", speech, {}, 3, MediaKind::Microphone}};
    maintain_call(call, host);
    ASSERT_TRUE(call.audio.playback);
    EXPECT_EQ(call.audio.playback->next_pts_ms(), 40u);

    leave_call(call, host);
    maintain_call(call, host);
    EXPECT_FALSE(call.audio.playback);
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
