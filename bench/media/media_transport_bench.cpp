// The call transport on loopback: how long a QUIC handshake with key checks
// takes, how long a 200-byte packet takes from send() on one side to drain()
// on the other (p50 and p99 over many packets), and how many bytes of 1 MiB
// packets get through per second.

#include "media/network_transport.h"
#include "p2p/endpoint.h"
#include "p2p/runtime.h"
#include "realtime/local_capabilities.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

namespace {

using namespace chat::media;
using Clock = std::chrono::steady_clock;

p2p::SocketAddr const loopback = p2p::SocketAddr::v4({127, 0, 0, 1}, 0);

std::pair<std::unique_ptr<NetworkTransport>, std::unique_ptr<NetworkTransport>> connected_pair()
{
    auto a = std::move(*NetworkTransport::start({loopback}));
    auto b = std::move(*NetworkTransport::start({loopback}));
    b->connect(*a->ticket());
    a->connect(*b->ticket());
    // Wait until a packet has made it through, so the handshake is behind us.
    MediaPacket probe{"u_a", {1}, {1, 0}, 0, MediaKind::Microphone};
    for (bool arrived = false; !arrived;) {
        a->send(probe);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        arrived = !b->drain().empty();
    }
    return {std::move(a), std::move(b)};
}

void Handshake(benchmark::State& state)
{
    p2p::Runtime runtime(2, "bench");
    p2p::EndpointOptions server_options;
    server_options.bind = loopback;
    server_options.accept_peer = [](p2p::PublicKey const&) { return true; };
    auto server = std::move(*p2p::Endpoint::bind(runtime.executor(), server_options));
    server.serve(media_alpn, [](p2p::Connection) -> asio::awaitable<void> { co_return; });
    auto client = std::move(*p2p::Endpoint::bind(runtime.executor(), {loopback, nullptr}));
    auto const server_addr = server.addr();

    for (auto _ : state) {
        std::promise<bool> done;
        asio::co_spawn(
            client.executor(),
            [&]() -> asio::awaitable<void> {
                auto connection = co_await client.connect(server_addr, media_alpn);
                if (connection)
                    connection->close();
                done.set_value(static_cast<bool>(connection));
            },
            asio::detached);
        if (!done.get_future().get())
            state.SkipWithError("handshake failed");
    }
    client.close();
    server.close();
}
BENCHMARK(Handshake)->Unit(benchmark::kMillisecond)->UseRealTime();

void OneWayLatency200Bytes(benchmark::State& state)
{
    auto [a, b] = connected_pair();
    std::vector<double> micros;
    std::uint64_t sequence = 1;
    for (auto _ : state) {
        MediaPacket packet{"u_a", std::vector<std::uint8_t>(200, 7), {1, 0}, sequence++, MediaKind::Microphone};
        auto const start = Clock::now();
        a->send(std::move(packet));
        while (b->drain().empty()) {
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(OneWayLatency200Bytes)->Iterations(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Throughput1MiBPackets(benchmark::State& state)
{
    auto [a, b] = connected_pair();
    constexpr std::size_t packet_bytes = 1024 * 1024;
    constexpr std::size_t packets_per_round = 64;
    // Stays well under the queue of 128, so no packet is dropped for being early.
    constexpr std::size_t in_flight = 16;
    std::uint64_t sequence = 1;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::size_t sent = 0;
        std::size_t received = 0;
        while (received < packets_per_round) {
            while (sent < packets_per_round && sent - received < in_flight) {
                a->send({"u_a", std::vector<std::uint8_t>(packet_bytes, 3), {1, 0}, sequence++, MediaKind::ScreenShare});
                ++sent;
            }
            auto const got = b->drain().size();
            received += got;
            if (got == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        bytes += static_cast<std::int64_t>(received * packet_bytes);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(Throughput1MiBPackets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void LocalCapabilities(benchmark::State& state)
{
    media::realtime::CodecCapabilities caps;
    for (auto _ : state)
        caps = media::realtime::gst_impl::local_capabilities();
    auto join = [](media::realtime::CodecSet const& set) {
        std::string out;
        for (auto const& text : media::realtime::CodecCapabilities::labels(set))
            out += (out.empty() ? "" : ",") + text;
        return out.empty() ? std::string("-") : out;
    };
    state.SetLabel("hw decode " + join(caps.hardware_decode) + "; sw decode " + join(caps.software_decode)
                   + "; hw encode " + join(caps.hardware_encode) + "; sw encode " + join(caps.software_encode));
}
BENCHMARK(LocalCapabilities)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
