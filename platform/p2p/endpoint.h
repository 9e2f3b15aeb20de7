#pragma once

// A peer-to-peer QUIC endpoint. It is known by an Ed25519 public key made
// afresh for each endpoint and reached at the addresses of its ticket; both
// sides of every connection present their key in TLS 1.3 and each side
// decides by key whom to talk to. Protocols are chosen by ALPN.
//
// Everything runs on the endpoint's strand: connections and streams must be
// used from coroutines running on executor(). An Endpoint is a handle: copies
// share one endpoint, which runs until close() or until its runtime ends.

#include "base/result.h"
#include "p2p/endpoint_addr.h"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace p2p {

class QuicConnection;
class EndpointCore;
struct SendState;
struct RecvState;

// The sending half of a unidirectional stream.
class SendStream {
public:
    // Queues `bytes`; waits while more than a few megabytes are unacknowledged.
    asio::awaitable<base::Result<void>> write(std::vector<std::uint8_t> bytes);
    // Ends the stream after what is queued.
    asio::awaitable<base::Result<void>> finish();

private:
    friend class Connection;
    SendStream(std::shared_ptr<QuicConnection> connection, std::shared_ptr<SendState> state);
    std::shared_ptr<QuicConnection> m_connection;
    std::shared_ptr<SendState> m_state;
};

// The receiving half of a unidirectional stream.
class RecvStream {
public:
    // The next bytes in order; nothing at the end of the stream.
    asio::awaitable<base::Result<std::optional<std::vector<std::uint8_t>>>> read_chunk();

private:
    friend class Connection;
    RecvStream(std::shared_ptr<QuicConnection> connection, std::shared_ptr<RecvState> state);
    std::shared_ptr<QuicConnection> m_connection;
    std::shared_ptr<RecvState> m_state;
};

class Connection {
public:
    explicit Connection(std::shared_ptr<QuicConnection> connection);

    PublicKey const& remote_key() const;
    std::string const& alpn() const;
    bool is_closed() const;

    asio::awaitable<base::Result<SendStream>> open_uni();
    // The next stream the peer opens.
    asio::awaitable<base::Result<RecvStream>> accept_uni();
    void close();

private:
    std::shared_ptr<QuicConnection> m_connection;
};

// Serves the connections made to one ALPN, each on its own coroutine.
using ProtocolHandler = std::function<asio::awaitable<void>(Connection)>;

struct EndpointOptions {
    // The address to listen on; by default every interface, both IPv6 and
    // IPv4, on a port the system picks.
    std::optional<SocketAddr> bind;
    // Decides whether a peer that proved this key may connect in. Called on
    // the strand; by default nobody may.
    std::function<bool(PublicKey const&)> accept_peer;
    std::chrono::milliseconds handshake_timeout{5000};
};

class Endpoint {
public:
    // Binds the socket (on the calling thread) and starts receiving.
    static base::Result<Endpoint> bind(asio::any_io_executor executor, EndpointOptions options);

    // Asks accept_peer again about every connection that came in and closes
    // those it now refuses.
    void recheck_peers();

    // Closes every connection and the socket; later connects fail.
    void close();

    PublicKey const& public_key() const;
    // The key and every address this endpoint can be reached at.
    EndpointAddr addr() const;
    asio::any_io_executor executor() const;

    // Routes incoming connections that ask for `alpn` to `handler`. Register
    // protocols before the address is handed out.
    void serve(std::string alpn, ProtocolHandler handler);

    // Connects to the endpoint of `peer` (trying its addresses in order) and
    // checks that it holds the key of the address record.
    asio::awaitable<base::Result<Connection>> connect(EndpointAddr peer, std::string alpn);

private:
    explicit Endpoint(std::shared_ptr<EndpointCore> core);
    std::shared_ptr<EndpointCore> m_core;
};

} // namespace p2p
