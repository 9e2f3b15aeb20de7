#pragma once

// Shares one document with an automerge-repo sync server: the repo network
// protocol over a WebSocket, the Automerge sync protocol for the document, and
// presence as ephemeral messages. Runs on the user-interface thread; incoming
// changes are applied between frames and `changed` wakes the frame loop.

#include "crdt/sync.h"
#include "ui/sync/document_id.h"
#include "ui/sync/repo_message.h"
#include "ui/sync/websocket.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace crdt {
class Document;
}

namespace orvo_ui::sync {

enum class SyncStatus {
    NotSyncing, // no server configured
    Offline,    // not connected; local changes wait in the file
    Syncing,    // connected, the two sides differ
    Synced,     // connected, the server holds what we hold
};

struct SyncOptions {
    std::string server_url;
    DocumentId document;
    // The local document is an empty placeholder for a document the server
    // holds: it is requested, and the client reports joining until it arrives.
    bool joining = false;
};

struct PeerPresence {
    std::string user;
    std::string name;
    std::string status;
    std::chrono::steady_clock::time_point heard;
};

class RepoClient {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t max_message_bytes = 64u << 20;
    static constexpr auto presence_interval = std::chrono::seconds(10);
    static constexpr auto presence_lifetime = std::chrono::seconds(30);
    // While joining, a server without the document is asked again this often.
    static constexpr auto request_retry = std::chrono::seconds(5);
    static constexpr std::size_t max_peers = 1024;

    RepoClient(crdt::Document& document, SyncOptions options);
    ~RepoClient();
    RepoClient(RepoClient const&) = delete;
    RepoClient& operator=(RepoClient const&) = delete;

    void start();
    // Sends what the last frame changed; call after every frame.
    void flush();
    // Says goodbye: the last changes, presence "offline", leave, then close.
    void stop();
    // After stop: serves the main context until the goodbye is out or `limit` passed.
    void finish_sending(std::chrono::milliseconds limit);

    SyncStatus status() const { return m_status; }
    bool joining() const { return m_joining; }
    std::string const& peer_id() const { return m_peer_id; }
    DocumentId const& document() const { return m_options.document; }

    // Sent now when it differs from the last one sent, and every 10 s.
    void set_local_presence(std::string user, std::string name, std::string status);
    // People heard from within the last 30 s whose last word was not "offline".
    std::vector<PeerPresence> live_presence(Clock::time_point now) const;
    // What set_local_presence was last given.
    std::optional<nlohmann::json> const& local_presence() const { return m_local_presence; }

    // Called when something the interface shows changed (document, status, presence).
    std::function<void()> changed;

private:
    void connect();
    void on_open();
    void on_message(std::span<std::uint8_t const> bytes);
    void on_closed(std::string const& reason, bool faulted);
    void fail(std::string const& reason);
    void schedule_reconnect();
    void send_sync();
    void send_presence();
    void update_status();
    void notify();
    void send(RepoMessage const& message);

    static int on_reconnect_timer(void* self);
    static int on_presence_timer(void* self);
    static int on_request_timer(void* self);

    crdt::Document& m_document;
    SyncOptions m_options;
    std::string m_peer_id;
    std::string m_session_id;
    WebSocket m_socket;
    std::mt19937_64 m_random;
    crdt::SyncState m_sync_state;
    std::string m_server_peer;       // empty until the handshake answers
    bool m_joining = false;
    bool m_stopped = false;
    SyncStatus m_status = SyncStatus::Offline;
    std::chrono::milliseconds m_backoff{1000};
    unsigned m_reconnect_source = 0;
    unsigned m_presence_source = 0;
    unsigned m_request_source = 0;
    std::uint64_t m_ephemeral_count = 0;
    std::optional<nlohmann::json> m_local_presence;
    std::optional<nlohmann::json> m_sent_presence;
    std::map<std::string, PeerPresence> m_presence; // by peer id
};

// The client the running window shares its document through, if any.
RepoClient* active_client();
void set_active_client(RepoClient* client);

} // namespace orvo_ui::sync
