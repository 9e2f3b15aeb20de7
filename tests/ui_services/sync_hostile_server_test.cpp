// A sync server on loopback that answers the handshake and then misbehaves:
// the client must close the connection, keep its document, and come back.

#include "crdt/document.h"
#include "ui/sync/repo_client.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <string>
#include <vector>

using namespace orvo_ui::sync;

namespace {

struct Misbehaviour {
    char const* name;
    // What the server sends once the client has joined.
    void (*send)(SoupWebsocketConnection* connection, std::string const& document_id);
};

void send_bytes(SoupWebsocketConnection* connection, std::vector<std::uint8_t> const& bytes)
{
    soup_websocket_connection_send_binary(connection, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> cbor(nlohmann::json const& value)
{
    auto bytes = nlohmann::json::to_cbor(value);
    return {bytes.begin(), bytes.end()};
}

Misbehaviour const misbehaviours[] = {
    {"not CBOR", [](auto* c, auto const&) { send_bytes(c, {0xff, 0x00, 0x13, 0x37}); }},
    {"unknown message type",
     [](auto* c, auto const&) { send_bytes(c, cbor({{"type", "gossip"}, {"senderId", "server"}})); }},
    {"a sync message that is not one",
     [](auto* c, std::string const& document_id) {
         send_bytes(c, cbor({{"type", "sync"},
                             {"senderId", "server"},
                             {"targetId", "client"},
                             {"documentId", document_id},
                             {"data", nlohmann::json::binary({0x42, 0x01, 0x02})}}));
     }},
    {"over 64 MiB",
     [](auto* c, auto const&) { send_bytes(c, std::vector<std::uint8_t>(RepoClient::max_message_bytes + 1, 0xa0)); }},
    {"a text message", [](auto* c, auto const&) { soup_websocket_connection_send_text(c, "{\"type\":\"peer\"}"); }},
};

class HostileServer {
public:
    explicit HostileServer(Misbehaviour const& misbehaviour, std::string document_id)
        : m_misbehaviour(misbehaviour), m_document_id(std::move(document_id)), m_server(soup_server_new(nullptr, nullptr))
    {
        soup_server_add_websocket_handler(m_server, nullptr, nullptr, nullptr, &HostileServer::on_connection, this,
                                          nullptr);
        GError* error = nullptr;
        if (!soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return;
        }
        GSList* uris = soup_server_get_uris(m_server);
        m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }

    ~HostileServer()
    {
        for (auto* connection : m_connections) {
            g_signal_handlers_disconnect_by_data(connection, this);
            g_object_unref(connection);
        }
        soup_server_disconnect(m_server);
        g_object_unref(m_server);
    }

    std::string url() const { return "ws://127.0.0.1:" + std::to_string(m_port); }
    std::size_t connections() const { return m_connections.size(); }
    // Connections the client closed (the server never closes one).
    int closed() const { return m_closed; }

private:
    static void on_connection(SoupServer*, SoupServerMessage*, char const*, SoupWebsocketConnection* connection,
                              void* self_pointer)
    {
        auto* self = static_cast<HostileServer*>(self_pointer);
        self->m_connections.push_back(static_cast<SoupWebsocketConnection*>(g_object_ref(connection)));
        g_signal_connect(connection, "message", G_CALLBACK(&HostileServer::on_message), self);
        g_signal_connect(connection, "closed", G_CALLBACK(&HostileServer::on_closed), self);
    }

    static void on_message(SoupWebsocketConnection* connection, int, GBytes* bytes, void* self_pointer)
    {
        auto* self = static_cast<HostileServer*>(self_pointer);
        gsize size = 0;
        auto const* data = static_cast<std::uint8_t const*>(g_bytes_get_data(bytes, &size));
        auto message = decode_repo_message({data, size});
        if (!message || message->type != RepoMessageType::Join) return;
        RepoMessage peer;
        peer.type = RepoMessageType::Peer;
        peer.sender_id = "server";
        peer.target_id = message->sender_id;
        peer.selected_protocol_version = "1";
        send_bytes(connection, encode_repo_message(peer));
        self->m_misbehaviour.send(connection, self->m_document_id);
    }

    static void on_closed(SoupWebsocketConnection*, void* self_pointer) { ++static_cast<HostileServer*>(self_pointer)->m_closed; }

    Misbehaviour const& m_misbehaviour;
    std::string m_document_id;
    SoupServer* m_server;
    unsigned m_port = 0;
    std::vector<SoupWebsocketConnection*> m_connections;
    int m_closed = 0;
};

template <class Done>
bool serve_until(Done done, std::chrono::seconds limit)
{
    auto const until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

} // namespace

TEST(RepoClientHostileServer, ClosesKeepsTheDocumentAndReconnects)
{
    for (auto const& misbehaviour : misbehaviours) {
        SCOPED_TRACE(misbehaviour.name);
        crdt::Document document;
        ASSERT_TRUE(document.put(crdt::ROOT, "kept", std::int64_t(1)));
        document.commit();
        auto const heads = document.heads();
        auto const id = random_document_id();
        HostileServer server(misbehaviour, to_base58check(id));

        RepoClient client(document, SyncOptions{server.url(), id});
        std::vector<SyncStatus> statuses;
        client.changed = [&] { statuses.push_back(client.status()); };
        client.start();

        ASSERT_TRUE(serve_until([&] { return server.closed() >= 1; }, std::chrono::seconds(10)))
            << "the client kept the connection open";
        EXPECT_EQ(client.status(), SyncStatus::Offline);
        // The next attempt comes after the backoff, so the server sees a new connection.
        ASSERT_TRUE(serve_until([&] { return server.connections() >= 2; }, std::chrono::seconds(10)))
            << "the client did not reconnect";
        EXPECT_EQ(document.heads(), heads);
        EXPECT_EQ(std::get<std::int64_t>(std::get<crdt::ScalarValue>(*document.get(crdt::ROOT, "kept"))), 1);
        client.stop();
        client.finish_sending(std::chrono::milliseconds(500));
    }
}
