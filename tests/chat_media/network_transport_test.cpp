#include "media/arrival_notice.h"
#include "media/network_transport.h"
#include "p2p/endpoint_addr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace chat::media;
using namespace std::chrono_literals;

std::unique_ptr<NetworkTransport> start_on_loopback()
{
    auto transport = NetworkTransport::start({p2p::SocketAddr::v4({127, 0, 0, 1}, 0)});
    EXPECT_TRUE(transport) << (transport ? "" : transport.error());
    return transport ? std::move(*transport) : nullptr;
}

MediaPacket packet_of(std::size_t payload_bytes, std::uint64_t sequence, std::string sender = "u_a")
{
    std::vector<std::uint8_t> payload(payload_bytes);
    for (std::size_t i = 0; i < payload_bytes; ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7 + sequence);
    return MediaPacket{std::move(sender), std::move(payload), {1'700'000'000, 250'000'000}, sequence,
                       MediaKind::CameraFrame};
}

// Drains `transport` until `count` packets arrived or a generous deadline passed.
std::vector<MediaPacket> receive(MediaTransport& transport, std::size_t count)
{
    std::vector<MediaPacket> got;
    auto const deadline = std::chrono::steady_clock::now() + 20s;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        for (auto& packet : transport.drain())
            got.push_back(std::move(packet));
        std::this_thread::sleep_for(1ms);
    }
    return got;
}

// Sends keep-alive packets until the transport dropped every peer whose task
// ended, or the deadline passed.
bool wait_until_peers_gone(NetworkTransport& transport)
{
    auto const deadline = std::chrono::steady_clock::now() + 20s;
    while (transport.peer_count() > 0 && std::chrono::steady_clock::now() < deadline) {
        transport.send(packet_of(1, 0, "u_c"));
        std::this_thread::sleep_for(5ms);
    }
    return transport.peer_count() == 0;
}

TEST(NetworkTransport, CarriesPacketsBothWaysUpToTheMediaLimit)
{
    auto a = start_on_loopback();
    auto b = start_on_loopback();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->is_networked());
    ASSERT_TRUE(b->connect(*a->ticket()));
    ASSERT_TRUE(a->connect(*b->ticket()));

    std::vector<MediaPacket> sent;
    for (std::size_t size : {std::size_t{0}, std::size_t{200}, std::size_t{70'000}, media_limit}) {
        sent.push_back(packet_of(size, sent.size()));
        ASSERT_TRUE(a->send(sent.back()));
    }
    EXPECT_EQ(receive(*b, sent.size()), sent);

    auto const reply = packet_of(1234, 99, "u_b");
    ASSERT_TRUE(b->send(reply));
    EXPECT_EQ(receive(*a, 1), std::vector{reply});
}

// Polls `done` without draining until it holds or a generous deadline passed.
template <class Done>
bool eventually(Done done)
{
    auto const deadline = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return done();
}

TEST(NetworkTransport, APacketLandingUndrainedNotifiesAndADrainRearmsTheNotice)
{
    auto a = start_on_loopback();
    auto notices = std::make_shared<std::atomic<int>>(0);
    auto b = NetworkTransport::start({p2p::SocketAddr::v4({127, 0, 0, 1}, 0), [notices] { ++*notices; }});
    ASSERT_TRUE(a && b);
    ASSERT_TRUE((*b)->connect(*a->ticket())); // b lets a in
    ASSERT_TRUE(a->connect(*(*b)->ticket()));

    ASSERT_TRUE(a->send(packet_of(10, 0)));
    ASSERT_TRUE(eventually([&] { return *notices >= 1; }));
    EXPECT_EQ(receive(**b, 1).size(), 1u);
    auto const before = notices->load();
    ASSERT_TRUE(a->send(packet_of(10, 1)));
    EXPECT_TRUE(eventually([&] { return *notices > before; }));
}

TEST(ArrivalNotice, ArrivalsBetweenTwoDrainsNotifyOnce)
{
    int notices = 0;
    ArrivalNotice arrivals([&] { ++notices; });
    for (int i = 0; i < 50; ++i)
        arrivals.arrived();
    EXPECT_EQ(notices, 1);
    arrivals.draining();
    EXPECT_EQ(notices, 1);
    arrivals.arrived();
    arrivals.arrived();
    EXPECT_EQ(notices, 2);
}

TEST(NetworkTransport, RefusesInvalidPacketsWithoutSendingThem)
{
    auto a = start_on_loopback();
    auto b = start_on_loopback();
    ASSERT_TRUE(a && b);
    b->connect(*a->ticket());
    a->connect(*b->ticket());
    EXPECT_FALSE(a->send(packet_of(media_limit + 1, 0)));
    EXPECT_FALSE(a->send(packet_of(1, 0, "")));
    auto const marker = packet_of(3, 1);
    ASSERT_TRUE(a->send(marker));
    EXPECT_EQ(receive(*b, 1), std::vector{marker});
}

TEST(NetworkTransport, RefusesOwnAndMalformedTicketsAndConnectsOncePerTicket)
{
    auto a = start_on_loopback();
    auto b = start_on_loopback();
    ASSERT_TRUE(a && b);
    auto own = p2p::EndpointAddr::from_ticket(*a->ticket());
    ASSERT_TRUE(own);
    own->ip_addrs.push_back(p2p::SocketAddr::v4({127, 0, 0, 2}, 9));
    std::string const refused[] = {
        *a->ticket(),
        own->to_ticket(), // the own key under other addresses
        "",
        "sim://local",
        R"({"id":"00","addrs":[]})",
        R"({"id":7,"addrs":[{"Ip":"127.0.0.1:1"}]})",
    };
    for (auto const& ticket : refused)
        EXPECT_FALSE(a->connect(ticket)) << ticket;
    EXPECT_EQ(a->peer_count(), 0u);

    EXPECT_TRUE(a->connect(*b->ticket()));
    EXPECT_TRUE(a->connect(*b->ticket()));
    EXPECT_EQ(a->peer_count(), 1u);
}

TEST(NetworkTransport, APeerPresentingAnotherKeyIsRefused)
{
    auto a = start_on_loopback();
    auto b = start_on_loopback();
    auto c = start_on_loopback();
    ASSERT_TRUE(a && b && c);
    b->connect(*a->ticket());
    c->connect(*a->ticket());

    // A ticket with c's key at b's address: b cannot prove c's key.
    auto forged = p2p::EndpointAddr::from_ticket(*c->ticket());
    auto const at_b = p2p::EndpointAddr::from_ticket(*b->ticket());
    ASSERT_TRUE(forged && at_b);
    forged->ip_addrs = at_b->ip_addrs;
    ASSERT_TRUE(a->connect(forged->to_ticket()));
    EXPECT_TRUE(wait_until_peers_gone(*a));

    // d is not among b's peers: b refuses it before reading anything.
    auto d = start_on_loopback();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->connect(*b->ticket()));
    EXPECT_TRUE(wait_until_peers_gone(*d));
    EXPECT_TRUE(b->drain().empty());
    EXPECT_TRUE(c->drain().empty());
}

TEST(NetworkTransport, APeerWhoseTaskEndedIsRemovedAndReconnected)
{
    auto a = start_on_loopback();
    auto b = start_on_loopback();
    ASSERT_TRUE(a && b);
    // b does not know a yet, so a's connection is refused and its task ends.
    ASSERT_TRUE(a->connect(*b->ticket()));
    ASSERT_TRUE(wait_until_peers_gone(*a));
    EXPECT_TRUE(b->drain().empty());

    ASSERT_TRUE(b->connect(*a->ticket()));
    ASSERT_TRUE(a->connect(*b->ticket()));
    EXPECT_EQ(a->peer_count(), 1u);
    auto const packet = packet_of(500, 7);
    ASSERT_TRUE(a->send(packet));
    EXPECT_EQ(receive(*b, 1), std::vector{packet});
}

TEST(NetworkTransport, PeersLeftOutOfTheCallStopReceivingAndMayNotConnect)
{
    auto a = start_on_loopback();
    auto b = start_on_loopback();
    auto c = start_on_loopback();
    ASSERT_TRUE(a && b && c);
    for (auto* peer : {b.get(), c.get()}) {
        peer->connect(*a->ticket());
        a->connect(*peer->ticket());
    }
    auto const first = packet_of(10, 1);
    ASSERT_TRUE(a->send(first));
    EXPECT_EQ(receive(*b, 1), std::vector{first});
    EXPECT_EQ(receive(*c, 1), std::vector{first});

    std::string const keep[] = {*b->ticket()};
    a->retain_peers(keep);
    EXPECT_EQ(a->peer_count(), 1u);
    auto const second = packet_of(10, 2);
    ASSERT_TRUE(a->send(second));
    EXPECT_EQ(receive(*b, 1), std::vector{second});
    EXPECT_TRUE(c->drain().empty());

    // c's own connection to a is closed, and c may not come back.
    ASSERT_TRUE(wait_until_peers_gone(*c));
    while (!a->drain().empty()) {
    }
    ASSERT_TRUE(c->connect(*a->ticket()));
    ASSERT_TRUE(wait_until_peers_gone(*c));
    for (auto const& packet : a->drain())
        EXPECT_NE(packet.sender, "u_c");
}

} // namespace
