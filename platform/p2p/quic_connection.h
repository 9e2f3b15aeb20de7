#pragma once

// One QUIC connection of an endpoint: the ngtcp2 state machine, its TLS
// session, its timer and its streams. Every ngtcp2 call of the endpoint lives
// in quic_connection.cpp, so that a newer ngtcp2 touches one file. All members
// run on the endpoint's strand.

#include "base/result.h"
#include "p2p/endpoint_addr.h"
#include "p2p/signal.h"
#include "p2p/stream_state.h"
#include "p2p/tls_identity.h"

#include <asio/steady_timer.hpp>
#include <ngtcp2/ngtcp2.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include <sys/socket.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace p2p {

class QuicConnection;

// What a connection needs from the endpoint that owns it.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    virtual void send_datagram(ngtcp2_addr const& remote, std::span<std::uint8_t const> bytes) = 0;
    virtual void add_connection_id(std::span<std::uint8_t const> id, std::shared_ptr<QuicConnection> const&) = 0;
    virtual void remove_connection_id(std::span<std::uint8_t const> id) = 0;
    // The connection is gone for good: forget every id that routes to it.
    virtual void connection_ended(QuicConnection&) = 0;
    // A server-side handshake finished with an accepted peer.
    virtual void connection_accepted(std::shared_ptr<QuicConnection> const&) = 0;
    virtual bool accepts_peer(PublicKey const& key) = 0;
};

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    ngtcp2_addr as_ngtcp2() const
    {
        return {reinterpret_cast<ngtcp2_sockaddr*>(const_cast<sockaddr_storage*>(&storage)), length};
    }
};

struct ConnectionSetup {
    asio::any_io_executor strand;
    std::shared_ptr<ConnectionHost> host;
    TlsIdentity const* identity = nullptr;
    std::vector<std::uint8_t> stateless_reset_secret;
    SocketAddress local;
    SocketAddress remote;
    std::chrono::milliseconds handshake_timeout{5000};
    // Client: the one protocol asked for and the key the server must prove.
    // Server: every protocol served.
    std::vector<std::string> alpns;
    std::optional<PublicKey> expected_peer;
};

inline constexpr std::size_t connection_id_length = 16;

class QuicConnection : public std::enable_shared_from_this<QuicConnection> {
public:
    enum class Phase { Handshaking, Established, Closed };

    static base::Result<std::shared_ptr<QuicConnection>> connect(ConnectionSetup setup);
    // For the first packet of a client, as ngtcp2_accept decoded it.
    static base::Result<std::shared_ptr<QuicConnection>> accept(ConnectionSetup setup, ngtcp2_pkt_hd const& first);
    ~QuicConnection();
    QuicConnection(QuicConnection const&) = delete;
    QuicConnection& operator=(QuicConnection const&) = delete;

    std::span<std::uint8_t const> local_id() const { return {m_local_id.data, m_local_id.datalen}; }

    // Reads one datagram; the caller flushes once it has read what arrived.
    void receive(ngtcp2_addr const& local, ngtcp2_addr const& remote, std::span<std::uint8_t const> datagram);
    // Writes what is due now and re-arms the timer.
    void flush();
    // Closes with no error; streams fail, peers see an orderly close. Without
    // `linger` the connection forgets its ids at once instead of after the
    // closing period.
    void close(std::string const& reason, bool linger = true);

    Phase phase() const { return m_phase; }
    bool is_client() const { return m_is_client; }
    std::string const& close_reason() const { return m_close_reason; }
    // Notified when the phase changes or a stream arrives.
    Signal& changed() { return m_changed; }
    PublicKey const& remote_key() const { return m_remote_key; }
    std::string const& alpn() const { return m_alpn; }
    asio::any_io_executor const& strand() const { return m_setup.strand; }

    base::Result<std::shared_ptr<SendState>> open_uni();
    std::shared_ptr<RecvState> take_incoming_stream();

    // For the stream handles.
    void schedule_flush();
    void consumed(RecvState& stream, std::size_t bytes);

private:
    explicit QuicConnection(ConnectionSetup setup);
    base::Result<void> start_tls(bool is_client);
    void arm_timer();
    void on_timer();
    void fail_with(int liberr);
    void close_with(ngtcp2_connection_close_error const& error, std::string const& reason, bool linger = true);
    void end(std::string const& reason, bool linger);
    bool verify_peer();

    static ngtcp2_callbacks callbacks(bool is_client);
    static ngtcp2_conn* conn_of(ngtcp2_crypto_conn_ref* ref);
    static int on_verify(gnutls_session_t session);
    static int on_handshake_completed(ngtcp2_conn*, void* user);
    static int on_handshake_confirmed(ngtcp2_conn*, void* user);
    static int on_recv_stream_data(ngtcp2_conn*, std::uint32_t flags, std::int64_t id, std::uint64_t offset,
                                   std::uint8_t const* data, std::size_t length, void* user, void* stream_user);
    static int on_acked_stream_data(ngtcp2_conn*, std::int64_t id, std::uint64_t offset, std::uint64_t length,
                                    void* user, void* stream_user);
    static int on_stream_open(ngtcp2_conn*, std::int64_t id, void* user);
    static int on_stream_close(ngtcp2_conn*, std::uint32_t flags, std::int64_t id, std::uint64_t app_error,
                               void* user, void* stream_user);
    static int on_stream_reset(ngtcp2_conn*, std::int64_t id, std::uint64_t final_size, std::uint64_t app_error,
                               void* user, void* stream_user);
    static void on_rand(std::uint8_t* dest, std::size_t length, ngtcp2_rand_ctx const*);
    static int on_new_connection_id(ngtcp2_conn*, ngtcp2_cid* id, std::uint8_t* token, std::size_t length,
                                    void* user);
    static int on_remove_connection_id(ngtcp2_conn*, ngtcp2_cid const* id, void* user);

    ConnectionSetup m_setup;
    ngtcp2_conn* m_conn = nullptr;
    gnutls_session_t m_session = nullptr;
    ngtcp2_crypto_conn_ref m_conn_ref{};
    ngtcp2_cid m_local_id{};
    asio::steady_timer m_timer;
    Signal m_changed;
    Phase m_phase = Phase::Handshaking;
    bool m_is_client = false;
    bool m_flush_posted = false;
    std::string m_close_reason;
    PublicKey m_remote_key{};
    std::string m_alpn;
    std::unordered_map<std::int64_t, std::shared_ptr<SendState>> m_send_streams;
    std::unordered_map<std::int64_t, std::shared_ptr<RecvState>> m_recv_streams;
    std::deque<std::shared_ptr<RecvState>> m_incoming;
    std::vector<std::uint8_t> m_tx_buffer;
};

} // namespace p2p
