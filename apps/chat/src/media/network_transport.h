#pragma once

// The transport of a call between machines: a peer-to-peer QUIC endpoint on
// a two-thread runtime. Each peer gets its own connection and one
// unidirectional stream of length-prefixed packet frames; what peers send
// arrives on streams they open to this endpoint. Queues are bounded: a slow
// peer or a stalled interface costs dropped packets, never memory.

#include "base/result.h"
#include "media/transport.h"
#include "p2p/socket_addr.h"

#include <functional>
#include <map>
#include <memory>

namespace chat::media {

inline constexpr char media_alpn[] = "orvo-chat-media/0";

struct NetworkTransportOptions {
    // Where to listen; every interface by default.
    std::optional<p2p::SocketAddr> bind;
    // Called on the transport's thread when a packet waits to be drained and
    // none did since the last drain (e.g. to wake an idle frame loop).
    std::function<void()> on_arrival;
};

class NetworkTransport final : public MediaTransport {
public:
    // Binds the endpoint; the calling thread waits for that, nothing more.
    static base::Result<std::unique_ptr<NetworkTransport>> start(NetworkTransportOptions options = {});
    ~NetworkTransport() override;

    bool is_networked() const override { return true; }
    std::optional<std::string> ticket() const override { return m_ticket; }
    bool connect(std::string const& ticket) override;
    void publish(MediaKind kind) override { m_lists.publish(kind); }
    void unpublish(MediaKind kind) override { m_lists.unpublish(kind); }
    void subscribe(std::string const& person, MediaKind kind) override { m_lists.subscribe(person, kind); }
    bool send(MediaPacket packet) override;
    std::vector<MediaPacket> drain() override;
    void retain_peers(std::span<std::string const> tickets) override;

    MediaBookkeeping const& lists() const { return m_lists; }
    std::size_t peer_count() const;

    struct State;

private:
    explicit NetworkTransport(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
    std::string m_ticket;
    MediaBookkeeping m_lists;
};

} // namespace chat::media
