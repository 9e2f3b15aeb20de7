#include "p2p/quic_connection.h"

#include <asio/post.hpp>
#include <gnutls/crypto.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>

#include <algorithm>
#include <array>

namespace p2p {
namespace {

constexpr std::uint64_t stream_window = 8 * 1024 * 1024;
constexpr std::uint64_t connection_window = 16 * 1024 * 1024;
constexpr std::uint64_t max_uni_streams = 8;
constexpr std::size_t max_packets_per_flush = 64;
constexpr auto idle_timeout = std::chrono::seconds(15);
constexpr auto keep_alive = std::chrono::seconds(5);
// Low enough that the first flight is not held back by pacing on a fast
// link; the estimate adapts after the first round trip.
constexpr auto initial_rtt = std::chrono::milliseconds(25);

ngtcp2_tstamp now()
{
    return static_cast<ngtcp2_tstamp>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

ngtcp2_duration nanos(auto duration)
{
    return static_cast<ngtcp2_duration>(std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count());
}

QuicConnection& self_of(void* user) { return *static_cast<QuicConnection*>(user); }

ngtcp2_cid random_cid(std::size_t length)
{
    ngtcp2_cid id{};
    id.datalen = length;
    gnutls_rnd(GNUTLS_RND_NONCE, id.data, length);
    return id;
}

} // namespace

QuicConnection::QuicConnection(ConnectionSetup setup)
    : m_setup(std::move(setup))
    , m_timer(m_setup.strand)
    , m_changed(m_setup.strand)
{
}

QuicConnection::~QuicConnection()
{
    if (m_conn) ngtcp2_conn_del(m_conn);
    if (m_session) gnutls_deinit(m_session);
}

ngtcp2_callbacks QuicConnection::callbacks(bool is_client)
{
    ngtcp2_callbacks cb{};
    if (is_client) {
        cb.client_initial = ngtcp2_crypto_client_initial_cb;
        cb.recv_retry = ngtcp2_crypto_recv_retry_cb;
    } else {
        cb.recv_client_initial = ngtcp2_crypto_recv_client_initial_cb;
    }
    cb.recv_crypto_data = ngtcp2_crypto_recv_crypto_data_cb;
    cb.encrypt = ngtcp2_crypto_encrypt_cb;
    cb.decrypt = ngtcp2_crypto_decrypt_cb;
    cb.hp_mask = ngtcp2_crypto_hp_mask_cb;
    cb.update_key = ngtcp2_crypto_update_key_cb;
    cb.delete_crypto_aead_ctx = ngtcp2_crypto_delete_crypto_aead_ctx_cb;
    cb.delete_crypto_cipher_ctx = ngtcp2_crypto_delete_crypto_cipher_ctx_cb;
    cb.get_path_challenge_data = ngtcp2_crypto_get_path_challenge_data_cb;
    cb.version_negotiation = ngtcp2_crypto_version_negotiation_cb;
    cb.handshake_completed = on_handshake_completed;
    cb.handshake_confirmed = on_handshake_confirmed;
    cb.recv_stream_data = on_recv_stream_data;
    cb.acked_stream_data_offset = on_acked_stream_data;
    cb.stream_open = on_stream_open;
    cb.stream_close = on_stream_close;
    cb.stream_reset = on_stream_reset;
    cb.rand = on_rand;
    cb.get_new_connection_id = on_new_connection_id;
    cb.remove_connection_id = on_remove_connection_id;
    return cb;
}

base::Result<void> QuicConnection::start_tls(bool is_client)
{
    unsigned const flags = (is_client ? GNUTLS_CLIENT : GNUTLS_SERVER) | GNUTLS_NO_END_OF_EARLY_DATA;
    if (gnutls_init(&m_session, flags) < 0)
        return base::error("TLS session could not be made");
    m_conn_ref.get_conn = conn_of;
    m_conn_ref.user_data = this;
    std::vector<gnutls_datum_t> alpns;
    for (auto const& alpn : m_setup.alpns)
        alpns.push_back({reinterpret_cast<unsigned char*>(const_cast<char*>(alpn.data())),
                         static_cast<unsigned>(alpn.size())});
    int rc = gnutls_priority_set_direct(m_session, tls_priority, nullptr);
    if (rc >= 0)
        rc = is_client ? ngtcp2_crypto_gnutls_configure_client_session(m_session)
                       : ngtcp2_crypto_gnutls_configure_server_session(m_session);
    if (rc >= 0) rc = gnutls_credentials_set(m_session, GNUTLS_CRD_CERTIFICATE, m_setup.identity->credentials());
    if (rc >= 0)
        rc = gnutls_alpn_set_protocols(m_session, alpns.data(), static_cast<unsigned>(alpns.size()),
                                       GNUTLS_ALPN_MANDATORY);
    if (rc < 0)
        return base::error(std::string("TLS session setup failed: ") + gnutls_strerror(rc));
    if (!is_client)
        gnutls_certificate_server_set_request(m_session, GNUTLS_CERT_REQUIRE);
    gnutls_session_set_ptr(m_session, &m_conn_ref);
    gnutls_session_set_verify_function(m_session, on_verify);
    return {};
}

namespace {

struct Params {
    ngtcp2_settings settings;
    ngtcp2_transport_params transport;
};

Params default_params(std::chrono::milliseconds handshake_timeout)
{
    Params p;
    ngtcp2_settings_default(&p.settings);
    p.settings.initial_ts = now();
    p.settings.initial_rtt = nanos(initial_rtt);
    p.settings.handshake_timeout = nanos(handshake_timeout);
    p.settings.max_stream_window = stream_window;
    p.settings.max_window = connection_window;
    ngtcp2_transport_params_default(&p.transport);
    p.transport.initial_max_streams_uni = max_uni_streams;
    p.transport.initial_max_stream_data_uni = stream_window;
    p.transport.initial_max_data = connection_window;
    p.transport.max_idle_timeout = nanos(idle_timeout);
    return p;
}

} // namespace

base::Result<std::shared_ptr<QuicConnection>> QuicConnection::connect(ConnectionSetup setup)
{
    std::shared_ptr<QuicConnection> self(new QuicConnection(std::move(setup)));
    self->m_is_client = true;
    auto const remote_id = random_cid(18);
    self->m_local_id = random_cid(connection_id_length);
    auto params = default_params(self->m_setup.handshake_timeout);
    ngtcp2_path path{self->m_setup.local.as_ngtcp2(), self->m_setup.remote.as_ngtcp2(), nullptr};
    auto const cb = callbacks(true);
    if (ngtcp2_conn_client_new(&self->m_conn, &remote_id, &self->m_local_id, &path, NGTCP2_PROTO_VER_V1, &cb,
                               &params.settings, &params.transport, nullptr, self.get())
        != 0)
        return base::error("QUIC connection could not be made");
    TRY_VOID(self->start_tls(true));
    ngtcp2_conn_set_tls_native_handle(self->m_conn, self->m_session);
    ngtcp2_conn_set_keep_alive_timeout(self->m_conn, nanos(keep_alive));
    return self;
}

base::Result<std::shared_ptr<QuicConnection>> QuicConnection::accept(ConnectionSetup setup, ngtcp2_pkt_hd const& first)
{
    std::shared_ptr<QuicConnection> self(new QuicConnection(std::move(setup)));
    self->m_local_id = random_cid(connection_id_length);
    auto params = default_params(self->m_setup.handshake_timeout);
    params.transport.original_dcid = first.dcid;
    ngtcp2_path path{self->m_setup.local.as_ngtcp2(), self->m_setup.remote.as_ngtcp2(), nullptr};
    auto const cb = callbacks(false);
    if (ngtcp2_conn_server_new(&self->m_conn, &first.scid, &self->m_local_id, &path, first.version, &cb,
                               &params.settings, &params.transport, nullptr, self.get())
        != 0)
        return base::error("QUIC connection could not be made");
    TRY_VOID(self->start_tls(false));
    ngtcp2_conn_set_tls_native_handle(self->m_conn, self->m_session);
    ngtcp2_conn_set_keep_alive_timeout(self->m_conn, nanos(keep_alive));
    return self;
}

void QuicConnection::receive(ngtcp2_addr const& local, ngtcp2_addr const& remote,
                             std::span<std::uint8_t const> datagram)
{
    if (m_phase == Phase::Closed)
        return;
    ngtcp2_path const path{local, remote, nullptr};
    ngtcp2_pkt_info info{};
    int const rc = ngtcp2_conn_read_pkt(m_conn, &path, &info, datagram.data(), datagram.size(), now());
    if (rc == 0)
        return;
    if (rc == NGTCP2_ERR_DRAINING) {
        end("closed by the peer", true);
    } else if (rc == NGTCP2_ERR_DROP_CONN) {
        end("connection dropped", false);
    } else if (rc == NGTCP2_ERR_CRYPTO) {
        ngtcp2_connection_close_error error;
        ngtcp2_connection_close_error_set_transport_error_tls_alert(&error, ngtcp2_conn_get_tls_alert(m_conn),
                                                                     nullptr, 0);
        close_with(error, "TLS handshake failed");
    } else {
        fail_with(rc);
    }
}

void QuicConnection::flush()
{
    if (m_phase == Phase::Closed)
        return;
    auto const ts = now();
    std::size_t const packet_limit = ngtcp2_conn_get_path_max_tx_udp_payload_size(m_conn);
    m_tx_buffer.resize(std::max<std::size_t>(packet_limit, 1500));
    std::size_t const quantum_packets = ngtcp2_conn_get_send_quantum(m_conn) / packet_limit;
    std::size_t const max_packets = std::clamp<std::size_t>(quantum_packets, 1, max_packets_per_flush);
    std::vector<std::int64_t> blocked;
    std::size_t packets = 0;
    while (packets < max_packets) {
        SendState* stream = nullptr;
        for (auto& [id, state] : m_send_streams) {
            if (state->has_work() && std::find(blocked.begin(), blocked.end(), id) == blocked.end()) {
                stream = state.get();
                break;
            }
        }
        std::array<ngtcp2_vec, 16> vectors{};
        std::size_t count = 0;
        bool reaches_end = false;
        std::uint32_t flags = NGTCP2_WRITE_STREAM_FLAG_MORE;
        if (stream) {
            count = stream->unwritten(vectors.data(), vectors.size(), reaches_end);
            if (stream->fin_requested && reaches_end)
                flags |= NGTCP2_WRITE_STREAM_FLAG_FIN;
        }
        ngtcp2_path_storage ps;
        ngtcp2_path_storage_zero(&ps);
        ngtcp2_pkt_info info{};
        ngtcp2_ssize consumed = -1;
        auto const written = ngtcp2_conn_writev_stream(m_conn, &ps.path, &info, m_tx_buffer.data(), packet_limit,
                                                       &consumed, flags, stream ? stream->id : -1, vectors.data(),
                                                       count, ts);
        if (written < 0) {
            if (stream && (written == NGTCP2_ERR_STREAM_DATA_BLOCKED || written == NGTCP2_ERR_STREAM_SHUT_WR
                           || written == NGTCP2_ERR_STREAM_NOT_FOUND)) {
                blocked.push_back(stream->id);
                continue;
            }
            if (written == NGTCP2_ERR_WRITE_MORE) {
                if (stream && consumed >= 0)
                    stream->advance(static_cast<std::uint64_t>(consumed), flags & NGTCP2_WRITE_STREAM_FLAG_FIN);
                continue;
            }
            fail_with(static_cast<int>(written));
            return;
        }
        if (stream && consumed >= 0)
            stream->advance(static_cast<std::uint64_t>(consumed), flags & NGTCP2_WRITE_STREAM_FLAG_FIN);
        if (written == 0)
            break;
        m_setup.host->send_datagram(ps.path.remote, {m_tx_buffer.data(), static_cast<std::size_t>(written)});
        ++packets;
    }
    ngtcp2_conn_update_pkt_tx_time(m_conn, ts);
    arm_timer();
}

void QuicConnection::schedule_flush()
{
    if (m_flush_posted || m_phase == Phase::Closed)
        return;
    m_flush_posted = true;
    asio::post(m_setup.strand, [self = shared_from_this()] {
        self->m_flush_posted = false;
        self->flush();
    });
}

void QuicConnection::arm_timer()
{
    auto const expiry = ngtcp2_conn_get_expiry(m_conn);
    if (expiry == UINT64_MAX) {
        m_timer.cancel();
        return;
    }
    auto const ts = now();
    auto const delay = expiry > ts ? expiry - ts : 0;
    m_timer.expires_after(std::chrono::nanoseconds(delay));
    m_timer.async_wait([weak = weak_from_this()](std::error_code ec) {
        if (auto self = weak.lock(); self && !ec)
            self->on_timer();
    });
}

void QuicConnection::on_timer()
{
    if (m_phase == Phase::Closed) {
        m_setup.host->connection_ended(*this);
        return;
    }
    int const rc = ngtcp2_conn_handle_expiry(m_conn, now());
    if (rc == NGTCP2_ERR_IDLE_CLOSE)
        end("idle timeout", false);
    else if (rc == NGTCP2_ERR_HANDSHAKE_TIMEOUT)
        end("handshake timed out", false);
    else if (rc != 0)
        fail_with(rc);
    else
        flush();
}

void QuicConnection::fail_with(int liberr)
{
    ngtcp2_connection_close_error error;
    ngtcp2_connection_close_error_set_transport_error_liberr(&error, liberr, nullptr, 0);
    close_with(error, ngtcp2_strerror(liberr));
}

void QuicConnection::close(std::string const& reason, bool linger)
{
    ngtcp2_connection_close_error error;
    ngtcp2_connection_close_error_set_application_error(&error, 0, nullptr, 0);
    close_with(error, reason, linger);
}

void QuicConnection::close_with(ngtcp2_connection_close_error const& error, std::string const& reason, bool linger)
{
    if (m_phase == Phase::Closed)
        return;
    if (!ngtcp2_conn_is_in_closing_period(m_conn) && !ngtcp2_conn_is_in_draining_period(m_conn)) {
        ngtcp2_path_storage ps;
        ngtcp2_path_storage_zero(&ps);
        ngtcp2_pkt_info info{};
        m_tx_buffer.resize(std::max<std::size_t>(m_tx_buffer.size(), 1500));
        auto const written = ngtcp2_conn_write_connection_close(m_conn, &ps.path, &info, m_tx_buffer.data(),
                                                                m_tx_buffer.size(), &error, now());
        if (written > 0)
            m_setup.host->send_datagram(ps.path.remote, {m_tx_buffer.data(), static_cast<std::size_t>(written)});
    }
    end(reason, linger);
}

void QuicConnection::end(std::string const& reason, bool linger)
{
    if (m_phase == Phase::Closed)
        return;
    m_phase = Phase::Closed;
    m_close_reason = reason;
    for (auto& [id, stream] : m_send_streams) {
        stream->failed = true;
        stream->error = reason;
        stream->room.notify();
    }
    for (auto& [id, stream] : m_recv_streams) {
        if (!stream->fin) {
            stream->failed = true;
            stream->error = reason;
        }
        stream->readable.notify();
    }
    m_changed.notify();
    if (!linger) {
        m_timer.cancel();
        m_setup.host->connection_ended(*this);
        return;
    }
    // Stray packets of the peer keep arriving for a while; the ids stay
    // routed here (and are ignored) until three probe timeouts have passed.
    m_timer.expires_after(std::chrono::nanoseconds(3 * ngtcp2_conn_get_pto(m_conn)));
    m_timer.async_wait([weak = weak_from_this()](std::error_code ec) {
        if (auto self = weak.lock(); self && !ec)
            self->on_timer();
    });
}

base::Result<std::shared_ptr<SendState>> QuicConnection::open_uni()
{
    if (m_phase != Phase::Established)
        return base::error(m_phase == Phase::Closed ? m_close_reason : "connection is not established");
    std::int64_t id = -1;
    int const rc = ngtcp2_conn_open_uni_stream(m_conn, &id, nullptr);
    if (rc != 0)
        return base::error(std::string("stream could not be opened: ") + ngtcp2_strerror(rc));
    auto state = std::make_shared<SendState>(id, m_setup.strand);
    m_send_streams.emplace(id, state);
    return state;
}

std::shared_ptr<RecvState> QuicConnection::take_incoming_stream()
{
    if (m_incoming.empty())
        return nullptr;
    auto stream = std::move(m_incoming.front());
    m_incoming.pop_front();
    return stream;
}

void QuicConnection::consumed(RecvState& stream, std::size_t bytes)
{
    if (m_phase == Phase::Closed)
        return;
    ngtcp2_conn_extend_max_stream_offset(m_conn, stream.id, bytes);
    ngtcp2_conn_extend_max_offset(m_conn, bytes);
    schedule_flush();
}

bool QuicConnection::verify_peer()
{
    auto key = peer_public_key(m_session);
    if (!key)
        return false;
    m_remote_key = *key;
    if (m_is_client)
        return m_setup.expected_peer && *m_setup.expected_peer == m_remote_key;
    return m_setup.host->accepts_peer(m_remote_key);
}

ngtcp2_conn* QuicConnection::conn_of(ngtcp2_crypto_conn_ref* ref)
{
    return static_cast<QuicConnection*>(ref->user_data)->m_conn;
}

int QuicConnection::on_verify(gnutls_session_t session)
{
    auto* ref = static_cast<ngtcp2_crypto_conn_ref*>(gnutls_session_get_ptr(session));
    return static_cast<QuicConnection*>(ref->user_data)->verify_peer() ? 0 : GNUTLS_E_CERTIFICATE_ERROR;
}

int QuicConnection::on_handshake_completed(ngtcp2_conn*, void* user)
{
    auto& self = self_of(user);
    self.m_alpn = selected_alpn(self.m_session);
    if (std::find(self.m_setup.alpns.begin(), self.m_setup.alpns.end(), self.m_alpn) == self.m_setup.alpns.end())
        return NGTCP2_ERR_CALLBACK_FAILURE;
    // A client learns that the server accepted its certificate only when the
    // handshake is confirmed; a server has checked the client's by now.
    if (!self.m_is_client) {
        self.m_phase = Phase::Established;
        self.m_changed.notify();
        self.m_setup.host->connection_accepted(self.shared_from_this());
    }
    return 0;
}

int QuicConnection::on_handshake_confirmed(ngtcp2_conn*, void* user)
{
    auto& self = self_of(user);
    if (self.m_is_client && self.m_phase == Phase::Handshaking) {
        self.m_phase = Phase::Established;
        self.m_changed.notify();
    }
    return 0;
}

int QuicConnection::on_recv_stream_data(ngtcp2_conn*, std::uint32_t flags, std::int64_t id, std::uint64_t,
                                        std::uint8_t const* data, std::size_t length, void* user, void*)
{
    auto& self = self_of(user);
    auto found = self.m_recv_streams.find(id);
    if (found == self.m_recv_streams.end())
        return 0;
    auto& stream = *found->second;
    if (length > 0)
        stream.chunks.emplace_back(data, data + length);
    if (flags & NGTCP2_STREAM_DATA_FLAG_FIN)
        stream.fin = true;
    stream.readable.notify();
    return 0;
}

int QuicConnection::on_acked_stream_data(ngtcp2_conn*, std::int64_t id, std::uint64_t offset,
                                         std::uint64_t length, void* user, void*)
{
    auto& self = self_of(user);
    if (auto found = self.m_send_streams.find(id); found != self.m_send_streams.end())
        found->second->acknowledge(offset, length);
    return 0;
}

int QuicConnection::on_stream_open(ngtcp2_conn*, std::int64_t id, void* user)
{
    auto& self = self_of(user);
    // Only unidirectional streams are allowed in (the peer gets no credit for
    // bidirectional ones).
    auto stream = std::make_shared<RecvState>(id, self.m_setup.strand);
    self.m_recv_streams.emplace(id, stream);
    self.m_incoming.push_back(std::move(stream));
    self.m_changed.notify();
    return 0;
}

int QuicConnection::on_stream_close(ngtcp2_conn*, std::uint32_t, std::int64_t id, std::uint64_t, void* user, void*)
{
    auto& self = self_of(user);
    if (auto found = self.m_recv_streams.find(id); found != self.m_recv_streams.end()) {
        auto& stream = *found->second;
        if (!stream.fin) {
            stream.failed = true;
            stream.error = "stream reset by the peer";
        }
        stream.readable.notify();
        self.m_recv_streams.erase(found);
    }
    if (auto found = self.m_send_streams.find(id); found != self.m_send_streams.end()) {
        auto& stream = *found->second;
        if (!stream.fin_written) {
            stream.failed = true;
            stream.error = "stream stopped by the peer";
        }
        stream.room.notify();
        self.m_send_streams.erase(found);
    }
    return 0;
}

int QuicConnection::on_stream_reset(ngtcp2_conn*, std::int64_t id, std::uint64_t, std::uint64_t, void* user, void*)
{
    auto& self = self_of(user);
    if (auto found = self.m_recv_streams.find(id); found != self.m_recv_streams.end()) {
        found->second->failed = true;
        found->second->error = "stream reset by the peer";
        found->second->readable.notify();
    }
    return 0;
}

void QuicConnection::on_rand(std::uint8_t* dest, std::size_t length, ngtcp2_rand_ctx const*)
{
    gnutls_rnd(GNUTLS_RND_RANDOM, dest, length);
}

int QuicConnection::on_new_connection_id(ngtcp2_conn*, ngtcp2_cid* id, std::uint8_t* token, std::size_t length,
                                         void* user)
{
    auto& self = self_of(user);
    *id = random_cid(length);
    auto const& secret = self.m_setup.stateless_reset_secret;
    if (ngtcp2_crypto_generate_stateless_reset_token(token, secret.data(), secret.size(), id) != 0)
        return NGTCP2_ERR_CALLBACK_FAILURE;
    self.m_setup.host->add_connection_id({id->data, id->datalen}, self.shared_from_this());
    return 0;
}

int QuicConnection::on_remove_connection_id(ngtcp2_conn*, ngtcp2_cid const* id, void* user)
{
    self_of(user).m_setup.host->remove_connection_id({id->data, id->datalen});
    return 0;
}

} // namespace p2p
