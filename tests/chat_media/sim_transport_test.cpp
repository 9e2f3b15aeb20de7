#include "media/sim_transport.h"

#include <gtest/gtest.h>

namespace {

using namespace chat::media;

MediaPacket numbered(std::uint64_t sequence)
{
    return MediaPacket{"u_me", {1, 2, 3}, {0, 0}, sequence, MediaKind::Microphone};
}

TEST(SimTransport, QueuesUpTo128AndDrains64AtATimeInOrder)
{
    SimTransport sim;
    EXPECT_FALSE(sim.is_networked());
    EXPECT_EQ(sim.ticket(), "sim://local");
    EXPECT_TRUE(sim.connect("anything"));
    for (std::uint64_t i = 0; i < 128; ++i)
        ASSERT_TRUE(sim.send(numbered(i)));
    EXPECT_FALSE(sim.send(numbered(128)));
    EXPECT_FALSE(sim.send(MediaPacket{"", {}, {}, 0, MediaKind::Microphone}));

    std::uint64_t expected = 0;
    for (std::size_t batch : {64u, 64u, 0u}) {
        auto const drained = sim.drain();
        ASSERT_EQ(drained.size(), batch);
        for (auto const& packet : drained)
            EXPECT_EQ(packet.sequence, expected++);
    }
}

TEST(MediaBookkeeping, KeepsEachKindAndSubscriptionOnce)
{
    SimTransport sim;
    sim.publish(MediaKind::Microphone);
    sim.publish(MediaKind::ScreenShare);
    sim.publish(MediaKind::Microphone);
    sim.unpublish(MediaKind::ScreenShare);
    EXPECT_EQ(sim.lists().published(), std::vector{MediaKind::Microphone});
    sim.subscribe("u_b", MediaKind::Microphone);
    sim.subscribe("u_b", MediaKind::Microphone);
    sim.subscribe("u_c", MediaKind::Microphone);
    EXPECT_EQ(sim.lists().subscriptions().size(), 2u);
}

} // namespace
