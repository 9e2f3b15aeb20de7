#include "media/call_media.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

using namespace chat::media;

struct RecordedStops final : MediaSources {
    std::vector<std::string> stopped;
    void stop_microphone() override { stopped.push_back("microphone"); }
    void stop_camera() override { stopped.push_back("camera"); }
    void stop_screen_share() override { stopped.push_back("screen"); }
};

struct CallFixture : testing::Test {
    CallMedia media;
    SimTransport* sim = nullptr;
    RecordedStops sources;
    bool sharing = true;

    CallFixture()
    {
        auto transport = std::make_unique<SimTransport>();
        sim = transport.get();
        media.media_transport = std::move(transport);
        for (auto kind : all_media_kinds)
            sim->publish(kind);
    }

    bool send(MediaKind kind, std::size_t bytes)
    {
        return send_media(media, sharing, sources, "u_me", kind, {3, 0}, std::vector<std::uint8_t>(bytes, 1));
    }
};

TEST_F(CallFixture, APayloadOverTheLimitStopsItsSourceWithANotice)
{
    EXPECT_TRUE(send(MediaKind::ScreenShare, media_limit));
    EXPECT_EQ(sim->drain().size(), 1u);
    EXPECT_FALSE(media.call_notice);

    struct Case {
        MediaKind kind;
        char const* notice;
        char const* stopped;
    };
    Case const cases[] = {
        {MediaKind::Microphone,
         "Microphone stopped: encoded frame (2097153 bytes) exceeds Chat's 2097152 byte media limit", "microphone"},
        {MediaKind::CameraUnit,
         "Camera stopped: encoded frame (2097153 bytes) exceeds Chat's 2097152 byte media limit", "camera"},
        {MediaKind::CameraFrame,
         "Camera stopped: encoded frame (2097153 bytes) exceeds Chat's 2097152 byte media limit", "camera"},
        {MediaKind::ScreenShare,
         "Screen sharing stopped: encoded frame (2097153 bytes) exceeds Chat's 2097152 byte media limit", "screen"},
    };
    for (auto const& c : cases) {
        sources.stopped.clear();
        sim->publish(c.kind);
        EXPECT_FALSE(send(c.kind, media_limit + 1));
        EXPECT_EQ(media.call_notice, c.notice);
        EXPECT_EQ(sources.stopped, std::vector<std::string>{c.stopped});
        auto const& published = sim->lists().published();
        EXPECT_EQ(std::count(published.begin(), published.end(), c.kind), 0);
    }
    EXPECT_FALSE(sharing);
    EXPECT_TRUE(media.screen_share_changed);
    EXPECT_TRUE(sim->drain().empty());
    EXPECT_EQ(media.media_sequence, 1u);
}

TEST_F(CallFixture, AnExhaustedCounterStopsAllMedia)
{
    media.media_sequence = std::numeric_limits<std::uint64_t>::max() - 1;
    EXPECT_TRUE(send(MediaKind::Microphone, 10));
    EXPECT_EQ(sim->drain().front().sequence, std::numeric_limits<std::uint64_t>::max() - 1);

    EXPECT_FALSE(send(MediaKind::Microphone, 10));
    EXPECT_EQ(media.call_notice, "Media stopped: stream sequence limit reached. Leave and rejoin to restart it.");
    EXPECT_TRUE(sim->lists().published().empty());
    EXPECT_FALSE(sharing);
    EXPECT_EQ(sources.stopped, std::vector<std::string>{"screen"});
    EXPECT_TRUE(sim->drain().empty());

    // Every later packet fails the same way until the call is left.
    EXPECT_FALSE(send(MediaKind::CameraFrame, 10));
    reset_call_media(media);
    EXPECT_TRUE(send(MediaKind::Microphone, 10));
    EXPECT_EQ(sim->drain().front().sequence, 0u);
    EXPECT_FALSE(media.call_notice);
}

TEST(ReceiveMedia, DropsOwnAndStalePacketsAndAcceptsARestart)
{
    CallMedia media;
    auto packet = [](char const* sender, std::uint64_t sequence, MediaKind kind, std::uint64_t seconds = 5) {
        return MediaPacket{sender, {}, {seconds, 0}, sequence, kind};
    };
    std::vector<MediaPacket> const arriving{
        packet("u_me", 1, MediaKind::Microphone), // own loopback
        packet("u_b", 5, MediaKind::Microphone),
        packet("u_b", 5, MediaKind::Microphone),  // repeated
        packet("u_b", 4, MediaKind::Microphone),  // older
        packet("u_b", 3, MediaKind::CameraFrame), // other kind: own count
        packet("u_c", 1, MediaKind::Microphone),  // other sender: own count
        packet("u_b", 0, MediaKind::Microphone, 0), // rejoined: starts afresh
        packet("u_b", 1, MediaKind::Microphone),
        packet("u_b", 0, MediaKind::Microphone),  // sequence 0 at a real time is old
    };
    for (auto const& p : arriving)
        ASSERT_TRUE(media.media_transport->send(p));
    std::vector<std::pair<std::string, std::uint64_t>> got;
    for (auto const& p : receive_media(media, "u_me"))
        got.emplace_back(p.sender, p.sequence);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::uint64_t>>{
                       {"u_b", 5}, {"u_b", 3}, {"u_c", 1}, {"u_b", 0}, {"u_b", 1}}));

    reset_call_media(media);
    EXPECT_TRUE(media.stale_packets.empty());
}

TEST(TransportSelection, TriesTheNetworkOnceAndOnlyInADesktopSession)
{
    std::map<std::string, char const*> env;
    auto getenv = [&](char const* name) -> char const* {
        auto found = env.find(name);
        return found == env.end() ? nullptr : found->second;
    };
    EXPECT_FALSE(is_desktop_session(getenv));
    env["WAYLAND_DISPLAY"] = "wayland-0";
    EXPECT_TRUE(is_desktop_session(getenv));
    env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"}};
    EXPECT_TRUE(is_desktop_session(getenv));

    NetworkTransportOptions const loopback{p2p::SocketAddr::v4({127, 0, 0, 1}, 0)};
    CallMedia outside;
    open_media_gate(outside, false);
    start_network_transport_if_allowed(outside, loopback);
    EXPECT_FALSE(outside.media_transport->is_networked());

    CallMedia desktop;
    open_media_gate(desktop, true);
    start_network_transport_if_allowed(desktop, loopback);
    ASSERT_TRUE(desktop.media_transport->is_networked());
    auto const* first = desktop.media_transport.get();
    start_network_transport_if_allowed(desktop, loopback);
    EXPECT_EQ(desktop.media_transport.get(), first);

    // An address this machine does not have: the endpoint cannot bind.
    CallMedia unbindable;
    open_media_gate(unbindable, true);
    start_network_transport_if_allowed(unbindable, {p2p::SocketAddr::v4({192, 0, 2, 1}, 0)});
    EXPECT_FALSE(unbindable.media_transport->is_networked());
    EXPECT_EQ(unbindable.media_transport->ticket(), "sim://local");
    EXPECT_FALSE(unbindable.media_gate);
}

} // namespace
