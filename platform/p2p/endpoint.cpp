#include "p2p/endpoint.h"

#include "p2p/local_addrs.h"
#include "p2p/quic_connection.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/udp.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>
#include <gnutls/crypto.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace p2p {
namespace {

using asio::ip::udp;

constexpr std::size_t max_connections = 256;
constexpr std::size_t max_datagrams_per_read = 64;
constexpr std::size_t socket_buffer_bytes = 4 * 1024 * 1024;
constexpr std::size_t send_buffer_limit = 4 * 1024 * 1024;

std::string id_key(std::span<std::uint8_t const> id) { return {id.begin(), id.end()}; }

udp::endpoint to_udp(SocketAddr const& addr)
{
    if (addr.is_v6) {
        asio::ip::address_v6::bytes_type bytes;
        std::memcpy(bytes.data(), addr.ip.data(), 16);
        return {asio::ip::address_v6(bytes), addr.port};
    }
    return {asio::ip::address_v4({addr.ip[0], addr.ip[1], addr.ip[2], addr.ip[3]}), addr.port};
}

SocketAddress to_socket_address(udp::endpoint const& endpoint)
{
    SocketAddress out;
    std::memcpy(&out.storage, endpoint.data(), endpoint.size());
    out.length = static_cast<socklen_t>(endpoint.size());
    return out;
}

} // namespace

class EndpointCore : public ConnectionHost, public std::enable_shared_from_this<EndpointCore> {
public:
    EndpointCore(asio::any_io_executor executor, EndpointOptions options, std::unique_ptr<TlsIdentity> identity)
        : m_strand(asio::make_strand(std::move(executor)))
        , m_socket(m_strand)
        , m_options(std::move(options))
        , m_identity(std::move(identity))
        , m_reset_secret(32)
    {
        gnutls_rnd(GNUTLS_RND_RANDOM, m_reset_secret.data(), m_reset_secret.size());
    }

    base::Result<void> open();
    void start() { asio::co_spawn(m_strand, receive_loop(shared_from_this()), asio::detached); }
    void close();
    void recheck_peers();

    asio::any_io_executor strand() const { return m_strand; }
    TlsIdentity const& identity() const { return *m_identity; }
    EndpointAddr addr() const;
    void serve(std::string alpn, ProtocolHandler handler);
    asio::awaitable<base::Result<Connection>> connect(EndpointAddr peer, std::string alpn);

    void send_datagram(ngtcp2_addr const& remote, std::span<std::uint8_t const> bytes) override;
    void add_connection_id(std::span<std::uint8_t const> id, std::shared_ptr<QuicConnection> const&) override;
    void remove_connection_id(std::span<std::uint8_t const> id) override;
    void connection_ended(QuicConnection&) override;
    void connection_accepted(std::shared_ptr<QuicConnection> const&) override;
    bool accepts_peer(PublicKey const& key) override;

private:
    static asio::awaitable<void> receive_loop(std::shared_ptr<EndpointCore> self);
    std::shared_ptr<QuicConnection> on_datagram(udp::endpoint const& from, std::span<std::uint8_t const> datagram);
    std::shared_ptr<QuicConnection> accept_new(udp::endpoint const& from, std::span<std::uint8_t const> datagram);
    ConnectionSetup setup_for(udp::endpoint const& remote);

    asio::strand<asio::any_io_executor> m_strand;
    udp::socket m_socket;
    EndpointOptions m_options;
    std::unique_ptr<TlsIdentity> m_identity;
    std::vector<std::uint8_t> m_reset_secret;
    SocketAddress m_local;
    bool m_dual_stack = false;
    udp m_local_protocol = udp::v4();
    std::map<std::string, std::shared_ptr<QuicConnection>> m_by_id;
    mutable std::mutex m_handlers_mutex;
    std::map<std::string, ProtocolHandler> m_handlers;
};

base::Result<void> EndpointCore::open()
{
    std::error_code ec;
    udp::endpoint local;
    if (m_options.bind) {
        local = to_udp(*m_options.bind);
        m_socket.open(local.protocol(), ec);
    } else {
        // One socket for both families where the system allows it.
        local = udp::endpoint(udp::v6(), 0);
        m_socket.open(udp::v6(), ec);
        if (!ec) m_socket.set_option(asio::ip::v6_only(false), ec);
        m_dual_stack = !ec;
        if (ec) {
            m_socket.close();
            local = udp::endpoint(udp::v4(), 0);
            m_socket.open(udp::v4(), ec);
        }
    }
    if (!ec) m_socket.bind(local, ec);
    if (ec) return base::error("could not bind the endpoint: " + ec.message());
    std::error_code ignored;
    m_socket.set_option(asio::socket_base::receive_buffer_size(socket_buffer_bytes), ignored);
    m_socket.set_option(asio::socket_base::send_buffer_size(socket_buffer_bytes), ignored);
    m_socket.non_blocking(true, ignored);
    auto const bound = m_socket.local_endpoint(ec);
    m_local = to_socket_address(bound);
    m_local_protocol = bound.protocol();
    if (ec) return base::error("could not read the endpoint's address: " + ec.message());
    return {};
}

void EndpointCore::close()
{
    auto const connections = m_by_id;
    for (auto const& [id, connection] : connections)
        connection->close("endpoint closed", false);
    m_by_id.clear();
    std::error_code ignored;
    m_socket.close(ignored);
}

void EndpointCore::recheck_peers()
{
    auto const connections = m_by_id;
    for (auto const& [id, connection] : connections) {
        if (!connection->is_client() && connection->phase() == QuicConnection::Phase::Established
            && !accepts_peer(connection->remote_key()))
            connection->close("peer no longer accepted");
    }
}

EndpointAddr EndpointCore::addr() const
{
    EndpointAddr addr;
    addr.id = m_identity->public_key();
    std::error_code ec;
    auto const local = m_socket.local_endpoint(ec);
    if (ec)
        return addr;
    if (m_options.bind) {
        addr.ip_addrs.push_back(*m_options.bind);
        addr.ip_addrs.back().port = local.port();
    } else {
        addr.ip_addrs = interface_addrs(local.port(), local.protocol() == udp::v6());
    }
    return addr;
}

void EndpointCore::serve(std::string alpn, ProtocolHandler handler)
{
    std::lock_guard lock(m_handlers_mutex);
    m_handlers[std::move(alpn)] = std::move(handler);
}

ConnectionSetup EndpointCore::setup_for(udp::endpoint const& remote)
{
    ConnectionSetup setup;
    setup.strand = m_strand;
    setup.host = shared_from_this();
    setup.identity = m_identity.get();
    setup.stateless_reset_secret = m_reset_secret;
    setup.local = m_local;
    setup.remote = to_socket_address(remote);
    setup.handshake_timeout = m_options.handshake_timeout;
    return setup;
}

asio::awaitable<base::Result<Connection>> EndpointCore::connect(EndpointAddr peer, std::string alpn)
{
    std::string last_error = "the address record lists no address";
    if (!m_socket.is_open())
        co_return base::error("endpoint closed");
    for (auto const& ip : peer.ip_addrs) {
        auto remote = to_udp(ip);
        if (remote.protocol() != m_local_protocol) {
            if (!m_dual_stack || ip.is_v6)
                continue;
            remote = udp::endpoint(asio::ip::make_address_v6(asio::ip::v4_mapped, remote.address().to_v4()),
                                   remote.port());
        }
        auto setup = setup_for(remote);
        setup.alpns = {alpn};
        setup.expected_peer = peer.id;
        auto connection = QuicConnection::connect(std::move(setup));
        if (!connection) {
            last_error = connection.error();
            continue;
        }
        auto conn = *connection;
        m_by_id[id_key(conn->local_id())] = conn;
        conn->flush();
        while (conn->phase() == QuicConnection::Phase::Handshaking)
            co_await conn->changed().wait();
        if (conn->phase() == QuicConnection::Phase::Established)
            co_return Connection(conn);
        last_error = ip.to_string() + ": " + conn->close_reason();
    }
    co_return base::error(last_error);
}

asio::awaitable<void> EndpointCore::receive_loop(std::shared_ptr<EndpointCore> self)
{
    std::vector<std::uint8_t> buffer(65536);
    udp::endpoint from;
    std::vector<std::shared_ptr<QuicConnection>> touched;
    while (self->m_socket.is_open()) {
        std::error_code ec;
        auto size = co_await self->m_socket.async_receive_from(asio::buffer(buffer), from,
                                                               asio::redirect_error(asio::use_awaitable, ec));
        if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor)
            co_return;
        // Read what else has arrived before answering, so that one flush
        // acknowledges a whole burst.
        touched.clear();
        for (std::size_t batch = 0; batch < max_datagrams_per_read && !ec; ++batch) {
            if (auto conn = self->on_datagram(from, {buffer.data(), size});
                conn && std::find(touched.begin(), touched.end(), conn) == touched.end())
                touched.push_back(std::move(conn));
            size = self->m_socket.receive_from(asio::buffer(buffer), from, 0, ec);
        }
        for (auto const& conn : touched)
            conn->flush();
    }
}

std::shared_ptr<QuicConnection> EndpointCore::on_datagram(udp::endpoint const& from,
                                                          std::span<std::uint8_t const> datagram)
{
    ngtcp2_version_cid header{};
    if (ngtcp2_pkt_decode_version_cid(&header, datagram.data(), datagram.size(), connection_id_length) != 0)
        return nullptr;
    auto found = m_by_id.find(id_key({header.dcid, header.dcidlen}));
    if (found == m_by_id.end())
        return accept_new(from, datagram);
    auto conn = found->second;
    auto remote = to_socket_address(from);
    conn->receive(m_local.as_ngtcp2(), remote.as_ngtcp2(), datagram);
    return conn;
}

std::shared_ptr<QuicConnection> EndpointCore::accept_new(udp::endpoint const& from,
                                                         std::span<std::uint8_t const> datagram)
{
    {
        std::lock_guard lock(m_handlers_mutex);
        if (m_handlers.empty())
            return nullptr;
    }
    if (m_by_id.size() >= max_connections * 4)
        return nullptr;
    ngtcp2_pkt_hd header{};
    if (ngtcp2_accept(&header, datagram.data(), datagram.size()) != 0)
        return nullptr;
    auto setup = setup_for(from);
    {
        std::lock_guard lock(m_handlers_mutex);
        for (auto const& [alpn, handler] : m_handlers)
            setup.alpns.push_back(alpn);
    }
    auto connection = QuicConnection::accept(std::move(setup), header);
    if (!connection)
        return nullptr;
    auto conn = *connection;
    m_by_id[id_key(conn->local_id())] = conn;
    // The client keeps addressing its first packets to the id it made up.
    m_by_id[id_key({header.dcid.data, header.dcid.datalen})] = conn;
    auto remote = to_socket_address(from);
    conn->receive(m_local.as_ngtcp2(), remote.as_ngtcp2(), datagram);
    return conn;
}

void EndpointCore::send_datagram(ngtcp2_addr const& remote, std::span<std::uint8_t const> bytes)
{
    udp::endpoint to;
    std::memcpy(to.data(), remote.addr, remote.addrlen);
    to.resize(remote.addrlen);
    std::error_code ignored; // a dropped datagram is QUIC's to recover
    m_socket.send_to(asio::buffer(bytes.data(), bytes.size()), to, 0, ignored);
}

void EndpointCore::add_connection_id(std::span<std::uint8_t const> id, std::shared_ptr<QuicConnection> const& conn)
{
    m_by_id[id_key(id)] = conn;
}

void EndpointCore::remove_connection_id(std::span<std::uint8_t const> id) { m_by_id.erase(id_key(id)); }

void EndpointCore::connection_ended(QuicConnection& conn)
{
    std::erase_if(m_by_id, [&](auto const& entry) { return entry.second.get() == &conn; });
}

void EndpointCore::connection_accepted(std::shared_ptr<QuicConnection> const& conn)
{
    ProtocolHandler handler;
    {
        std::lock_guard lock(m_handlers_mutex);
        auto found = m_handlers.find(conn->alpn());
        if (found == m_handlers.end())
            return;
        handler = found->second;
    }
    asio::co_spawn(m_strand, handler(Connection(conn)), asio::detached);
}

bool EndpointCore::accepts_peer(PublicKey const& key)
{
    return m_options.accept_peer && m_options.accept_peer(key);
}

// --- public handles --------------------------------------------------------

base::Result<Endpoint> Endpoint::bind(asio::any_io_executor executor, EndpointOptions options)
{
    auto identity = TlsIdentity::generate();
    if (!identity)
        return std::move(identity).take_error();
    auto core = std::make_shared<EndpointCore>(std::move(executor), std::move(options), std::move(*identity));
    TRY_VOID(core->open());
    core->start();
    return Endpoint(std::move(core));
}

Endpoint::Endpoint(std::shared_ptr<EndpointCore> core) : m_core(std::move(core)) {}

void Endpoint::close()
{
    asio::post(m_core->strand(), [core = m_core] { core->close(); });
}

void Endpoint::recheck_peers()
{
    asio::post(m_core->strand(), [core = m_core] { core->recheck_peers(); });
}

PublicKey const& Endpoint::public_key() const { return m_core->identity().public_key(); }
EndpointAddr Endpoint::addr() const { return m_core->addr(); }
asio::any_io_executor Endpoint::executor() const { return m_core->strand(); }
void Endpoint::serve(std::string alpn, ProtocolHandler handler) { m_core->serve(std::move(alpn), std::move(handler)); }

asio::awaitable<base::Result<Connection>> Endpoint::connect(EndpointAddr peer, std::string alpn)
{
    auto core = m_core;
    co_return co_await core->connect(std::move(peer), std::move(alpn));
}

Connection::Connection(std::shared_ptr<QuicConnection> connection) : m_connection(std::move(connection)) {}
PublicKey const& Connection::remote_key() const { return m_connection->remote_key(); }
std::string const& Connection::alpn() const { return m_connection->alpn(); }
bool Connection::is_closed() const { return m_connection->phase() == QuicConnection::Phase::Closed; }
void Connection::close() { m_connection->close("closed by the application"); }

asio::awaitable<base::Result<SendStream>> Connection::open_uni()
{
    auto state = m_connection->open_uni();
    if (!state)
        co_return std::move(state).take_error();
    co_return SendStream(m_connection, std::move(*state));
}

asio::awaitable<base::Result<RecvStream>> Connection::accept_uni()
{
    auto connection = m_connection;
    for (;;) {
        if (auto stream = connection->take_incoming_stream())
            co_return RecvStream(connection, std::move(stream));
        if (connection->phase() == QuicConnection::Phase::Closed)
            co_return base::error(connection->close_reason());
        co_await connection->changed().wait();
    }
}

SendStream::SendStream(std::shared_ptr<QuicConnection> connection, std::shared_ptr<SendState> state)
    : m_connection(std::move(connection))
    , m_state(std::move(state))
{
}

asio::awaitable<base::Result<void>> SendStream::write(std::vector<std::uint8_t> bytes)
{
    auto connection = m_connection;
    auto state = m_state;
    if (state->failed)
        co_return base::error(state->error);
    if (state->fin_requested)
        co_return base::error("stream already finished");
    state->end += bytes.size();
    state->chunks.push_back(std::move(bytes));
    connection->schedule_flush();
    while (!state->failed && state->buffered() > send_buffer_limit)
        co_await state->room.wait();
    if (state->failed)
        co_return base::error(state->error);
    co_return base::Result<void>{};
}

asio::awaitable<base::Result<void>> SendStream::finish()
{
    auto connection = m_connection;
    auto state = m_state;
    if (state->failed)
        co_return base::error(state->error);
    state->fin_requested = true;
    connection->schedule_flush();
    co_return base::Result<void>{};
}

RecvStream::RecvStream(std::shared_ptr<QuicConnection> connection, std::shared_ptr<RecvState> state)
    : m_connection(std::move(connection))
    , m_state(std::move(state))
{
}

asio::awaitable<base::Result<std::optional<std::vector<std::uint8_t>>>> RecvStream::read_chunk()
{
    auto connection = m_connection;
    auto state = m_state;
    for (;;) {
        if (!state->chunks.empty()) {
            auto chunk = std::move(state->chunks.front());
            state->chunks.pop_front();
            // Credit goes back as the reader takes data, so a slow reader
            // slows the sender instead of growing this buffer.
            connection->consumed(*state, chunk.size());
            co_return std::optional(std::move(chunk));
        }
        if (state->fin)
            co_return std::optional<std::vector<std::uint8_t>>();
        if (state->failed)
            co_return base::error(state->error);
        co_await state->readable.wait();
    }
}

} // namespace p2p
