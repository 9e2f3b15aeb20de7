#include "ui/sync/repo_client.h"

#include "crdt/document.h"

#include <glib.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace orvo_ui::sync {

namespace {

constexpr auto max_backoff = std::chrono::milliseconds(30'000);
RepoClient* g_active = nullptr;

std::shared_ptr<spdlog::logger> log()
{
    static auto logger = [] {
        auto existing = spdlog::get("sync");
        return existing ? existing : spdlog::default_logger()->clone("sync");
    }();
    return logger;
}

std::string random_hex(std::mt19937_64& random, int bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        auto byte = unsigned(random() & 0xff);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

} // namespace

RepoClient* active_client() { return g_active; }
void set_active_client(RepoClient* client) { g_active = client; }

RepoClient::RepoClient(crdt::Document& document, SyncOptions options)
    : m_document(document)
    , m_options(std::move(options))
    , m_socket(WebSocket::Handlers{
          [this] { on_open(); },
          [this](std::span<std::uint8_t const> bytes) { on_message(bytes); },
          [this](std::string const& reason, bool faulted) { on_closed(reason, faulted); },
      })
    , m_random(std::random_device{}())
    , m_joining(m_options.joining)
{
    m_peer_id = "orvo-" + random_hex(m_random, 8);
    m_session_id = random_hex(m_random, 8);
}

RepoClient::~RepoClient()
{
    if (m_reconnect_source) g_source_remove(m_reconnect_source);
    if (m_presence_source) g_source_remove(m_presence_source);
    if (m_request_source) g_source_remove(m_request_source);
    if (g_active == this) g_active = nullptr;
}

void RepoClient::start()
{
    m_presence_source = g_timeout_add_seconds(guint(presence_interval.count()), &RepoClient::on_presence_timer, this);
    connect();
}

void RepoClient::connect()
{
    m_server_peer.clear();
    log()->info("connecting to {}", m_options.server_url);
    m_socket.connect(m_options.server_url, max_message_bytes);
}

void RepoClient::on_open()
{
    RepoMessage join;
    join.type = RepoMessageType::Join;
    join.sender_id = m_peer_id;
    join.supported_protocol_versions = {"1"};
    send(join);
}

void RepoClient::on_message(std::span<std::uint8_t const> bytes)
{
    auto decoded = decode_repo_message(bytes);
    if (!decoded) return fail("the server sent an unreadable message: " + decoded.error());
    auto& message = *decoded;
    switch (message.type) {
    case RepoMessageType::Peer:
        if (message.selected_protocol_version != "1")
            return fail("the server speaks protocol version \"" + message.selected_protocol_version + "\"");
        m_server_peer = message.sender_id;
        log()->info("connected as {} to {}", m_peer_id, m_server_peer);
        send_sync();
        send_presence();
        break;
    case RepoMessageType::Sync:
    case RepoMessageType::Request: {
        if (message.document_id != to_base58check(m_options.document)) break; // not ours: nothing to say
        auto received = crdt::receive_sync_message(m_document, m_sync_state, message.data);
        if (!received) return fail("the server sent a bad sync message: " + received.error());
        // Only a server that syncs earns a quick reconnect: one that greets and
        // then misbehaves keeps backing off.
        m_backoff = std::chrono::milliseconds(1000);
        if (m_joining && !m_document.heads().empty()) {
            m_joining = false;
            log()->info("the shared document arrived");
        }
        send_sync();
        notify();
        break;
    }
    case RepoMessageType::DocUnavailable:
        if (message.document_id != to_base58check(m_options.document)) break;
        log()->warn("the server does not have document {} yet", message.document_id);
        // Someone holding it may connect later: ask again after a while.
        if (m_joining && !m_request_source)
            m_request_source = g_timeout_add_seconds(guint(request_retry.count()), &RepoClient::on_request_timer, this);
        break;
    case RepoMessageType::Ephemeral: {
        if (message.document_id != to_base58check(m_options.document)) break;
        // A server cannot grow the table without bound: newcomers wait for room.
        if (!m_presence.contains(message.sender_id) && m_presence.size() >= max_peers) break;
        auto payload = decode_cbor(message.data);
        if (!payload || !payload->is_object()) break;
        auto presence = payload->find("presence");
        if (presence == payload->end() || !presence->is_object()) break;
        auto text = [&](char const* key) {
            auto it = presence->find(key);
            return it != presence->end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        if (text("user").empty()) break;
        m_presence[message.sender_id] = PeerPresence{text("user"), text("name"), text("status"), Clock::now()};
        notify();
        break;
    }
    case RepoMessageType::Error:
        log()->error("the server reported: {}", message.error_message);
        break;
    case RepoMessageType::Leave:
        m_presence.erase(message.sender_id);
        notify();
        break;
    default:
        break; // join, heads and subscription notices ask nothing of a client
    }
}

void RepoClient::fail(std::string const& reason)
{
    m_socket.close();
    on_closed(reason, true);
}

void RepoClient::on_closed(std::string const& reason, bool faulted)
{
    if (m_stopped) return;
    if (faulted) log()->error("{}; the connection was closed", reason);
    else log()->warn("disconnected: {}", reason);
    m_server_peer.clear();
    // What the server acknowledged may not survive it: start the next
    // connection from the shared heads only.
    if (auto reset = crdt::decode_sync_state(crdt::encode_sync_state(m_sync_state))) m_sync_state = std::move(*reset);
    else m_sync_state = {};
    update_status();
    schedule_reconnect();
}

void RepoClient::schedule_reconnect()
{
    if (m_reconnect_source || m_stopped) return;
    // Up to a quarter more, so clients cut off together do not return together.
    auto jitter = std::uniform_int_distribution<long>(0, m_backoff.count() / 4)(m_random);
    auto delay = std::min(m_backoff + std::chrono::milliseconds(jitter), max_backoff);
    m_backoff = std::min(m_backoff * 2, max_backoff);
    m_reconnect_source = g_timeout_add(guint(delay.count()), &RepoClient::on_reconnect_timer, this);
}

int RepoClient::on_reconnect_timer(void* self_pointer)
{
    auto* self = static_cast<RepoClient*>(self_pointer);
    self->m_reconnect_source = 0;
    self->connect();
    return G_SOURCE_REMOVE;
}

int RepoClient::on_request_timer(void* self_pointer)
{
    auto* self = static_cast<RepoClient*>(self_pointer);
    self->m_request_source = 0;
    if (self->m_joining && !self->m_server_peer.empty()) {
        // A fresh state: the last request is still counted as in flight.
        self->m_sync_state = {};
        self->send_sync();
    }
    return G_SOURCE_REMOVE;
}

int RepoClient::on_presence_timer(void* self_pointer)
{
    auto* self = static_cast<RepoClient*>(self_pointer);
    self->send_presence();
    // Those not heard from for long are forgotten, not just hidden.
    auto const now = Clock::now();
    std::erase_if(self->m_presence, [&](auto const& entry) { return now - entry.second.heard > presence_lifetime; });
    // Someone's presence may have just lapsed.
    self->notify();
    return G_SOURCE_CONTINUE;
}

void RepoClient::flush()
{
    if (m_server_peer.empty()) return;
    send_sync();
}

void RepoClient::send_sync()
{
    if (m_server_peer.empty()) return update_status();
    if (auto next = crdt::generate_sync_message(m_document, m_sync_state)) {
        RepoMessage message;
        // An empty placeholder asks: the server answers doc-unavailable rather than
        // taking our empty document for the real one.
        message.type = m_joining ? RepoMessageType::Request : RepoMessageType::Sync;
        message.sender_id = m_peer_id;
        message.target_id = m_server_peer;
        message.document_id = to_base58check(m_options.document);
        message.data = std::move(*next);
        send(message);
    }
    update_status();
}

void RepoClient::set_local_presence(std::string user, std::string name, std::string status)
{
    m_local_presence = nlohmann::json{{"user", std::move(user)}, {"name", std::move(name)}, {"status", std::move(status)}};
    if (m_local_presence != m_sent_presence) send_presence();
}

void RepoClient::send_presence()
{
    if (m_server_peer.empty() || !m_local_presence) return;
    RepoMessage message;
    message.type = RepoMessageType::Ephemeral;
    message.sender_id = m_peer_id;
    message.target_id = m_server_peer;
    message.document_id = to_base58check(m_options.document);
    message.count = ++m_ephemeral_count;
    message.session_id = m_session_id;
    auto payload = nlohmann::json::to_cbor(nlohmann::json{{"presence", *m_local_presence}});
    message.data.assign(payload.begin(), payload.end());
    send(message);
    m_sent_presence = m_local_presence;
}

std::vector<PeerPresence> RepoClient::live_presence(Clock::time_point now) const
{
    std::vector<PeerPresence> live;
    for (auto const& [peer, presence] : m_presence)
        if (now - presence.heard <= presence_lifetime && presence.status != "offline") live.push_back(presence);
    return live;
}

void RepoClient::stop()
{
    if (m_stopped) return;
    if (!m_server_peer.empty()) {
        send_sync();
        if (m_local_presence) {
            (*m_local_presence)["status"] = "offline";
            send_presence();
        }
        RepoMessage leave;
        leave.type = RepoMessageType::Leave;
        leave.sender_id = m_peer_id;
        send(leave);
    }
    m_stopped = true;
    m_socket.close();
}

void RepoClient::finish_sending(std::chrono::milliseconds limit)
{
    auto const until = Clock::now() + limit;
    while (!m_socket.finished() && Clock::now() < until)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
}

void RepoClient::update_status()
{
    auto status = SyncStatus::Offline;
    if (!m_server_peer.empty()) {
        // In step when the server's last word names exactly our heads. (The
        // in-flight flag can stay set after the server's last answer: it is not
        // cleared until the server speaks again.)
        auto theirs = m_sync_state.their_heads.value_or(std::vector<crdt::ChangeHash>{});
        std::sort(theirs.begin(), theirs.end());
        bool settled = !m_joining && m_sync_state.their_heads && theirs == m_document.heads();
        status = settled ? SyncStatus::Synced : SyncStatus::Syncing;
    }
    if (status == m_status) return;
    m_status = status;
    notify();
}

void RepoClient::notify()
{
    if (changed) changed();
}

void RepoClient::send(RepoMessage const& message)
{
    auto bytes = encode_repo_message(message);
    m_socket.send(bytes);
}

} // namespace orvo_ui::sync
