#include "media/network_transport.h"

#include "media/peer_tasks.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <mutex>
#include <set>

namespace chat::media {

// The keys allowed to connect in, read by the endpoint's thread.
class AllowedPeers {
public:
    bool contains(p2p::PublicKey const& key) const
    {
        std::lock_guard lock(m_mutex);
        return m_keys.contains(key);
    }
    void add(p2p::PublicKey const& key)
    {
        std::lock_guard lock(m_mutex);
        m_keys.insert(key);
    }
    void replace(std::set<p2p::PublicKey> keys)
    {
        std::lock_guard lock(m_mutex);
        m_keys = std::move(keys);
    }

private:
    mutable std::mutex m_mutex;
    std::set<p2p::PublicKey> m_keys;
};

struct Peer {
    p2p::PublicKey key;
    std::shared_ptr<OutgoingQueue> queue;
};

// Declared first so that it is destroyed last: the queues and the endpoint
// belong to its I/O context.
struct NetworkTransport::State {
    p2p::Runtime runtime{2, "chat-media"};
    std::shared_ptr<AllowedPeers> allowed = std::make_shared<AllowedPeers>();
    std::shared_ptr<IncomingQueue> incoming
        = std::make_shared<IncomingQueue>(runtime.executor(), transport_queue_capacity);
    std::shared_ptr<ArrivalNotice> arrivals;
    std::optional<p2p::Endpoint> endpoint;
    std::map<std::string, Peer> peers;
};

NetworkTransport::NetworkTransport(std::unique_ptr<State> state) : m_state(std::move(state)) {}

base::Result<std::unique_ptr<NetworkTransport>> NetworkTransport::start(NetworkTransportOptions options)
{
    auto state = std::make_unique<State>();
    state->arrivals = std::make_shared<ArrivalNotice>(std::move(options.on_arrival));
    p2p::EndpointOptions endpoint_options;
    endpoint_options.bind = options.bind;
    endpoint_options.accept_peer = [allowed = state->allowed](p2p::PublicKey const& key) {
        return allowed->contains(key);
    };
    auto endpoint = p2p::Endpoint::bind(state->runtime.executor(), std::move(endpoint_options));
    if (!endpoint)
        return std::move(endpoint).take_error();
    endpoint->serve(media_alpn, [incoming = state->incoming, arrivals = state->arrivals](p2p::Connection connection) {
        return receive_media(std::move(connection), incoming, arrivals);
    });
    auto ticket = endpoint->addr().to_ticket();
    state->endpoint = std::move(*endpoint);
    std::unique_ptr<NetworkTransport> transport(new NetworkTransport(std::move(state)));
    transport->m_ticket = std::move(ticket);
    return transport;
}

NetworkTransport::~NetworkTransport()
{
    for (auto& [ticket, peer] : m_state->peers)
        peer.queue->close();
    m_state->incoming->close();
    m_state->endpoint->close();
    m_state->runtime.shutdown();
}

bool NetworkTransport::connect(std::string const& ticket)
{
    if (ticket == m_ticket)
        return false;
    if (m_state->peers.contains(ticket))
        return true;
    auto addr = p2p::EndpointAddr::from_ticket(ticket);
    if (!addr || addr->id == m_state->endpoint->public_key())
        return false;
    auto queue = std::make_shared<OutgoingQueue>(m_state->runtime.executor(), transport_queue_capacity);
    m_state->allowed->add(addr->id);
    m_state->peers[ticket] = Peer{addr->id, queue};
    asio::co_spawn(m_state->endpoint->executor(), send_to_peer(*m_state->endpoint, *addr, queue), asio::detached);
    return true;
}

void NetworkTransport::retain_peers(std::span<std::string const> tickets)
{
    std::set<p2p::PublicKey> keys;
    for (auto const& ticket : tickets) {
        if (auto addr = p2p::EndpointAddr::from_ticket(ticket))
            keys.insert(addr->id);
    }
    std::erase_if(m_state->peers, [&](auto& entry) {
        if (keys.contains(entry.second.key))
            return false;
        entry.second.queue->close();
        return true;
    });
    m_state->allowed->replace(std::move(keys));
    m_state->endpoint->recheck_peers();
}

bool NetworkTransport::send(MediaPacket packet)
{
    auto encoded = encode_packet(packet);
    if (!encoded)
        return false;
    bool accepted = false;
    std::erase_if(m_state->peers, [&](auto& entry) {
        auto& queue = *entry.second.queue;
        if (queue.try_send(std::error_code{}, *encoded)) {
            accepted = true;
            return false;
        }
        // Full: this packet is lost for this peer only. Closed: its task ended.
        return !queue.is_open();
    });
    return accepted;
}

std::vector<MediaPacket> NetworkTransport::drain()
{
    m_state->arrivals->draining();
    std::vector<MediaPacket> out;
    while (out.size() < drain_batch
           && m_state->incoming->try_receive(
               [&](std::error_code, MediaPacket packet) { out.push_back(std::move(packet)); })) {
    }
    // A full batch may have left packets behind: they ask for another frame.
    if (out.size() == drain_batch)
        m_state->arrivals->arrived();
    return out;
}

std::size_t NetworkTransport::peer_count() const { return m_state->peers.size(); }

} // namespace chat::media
