#pragma once

// Sharing the workspace document through a sync server: configuration from the
// environment, the "document-url" file, and joining a document from elsewhere.

#include "ui/core/geometry.h"
#include "ui/persist/document_file.h"
#include "ui/presence/presence_ctx.h"
#include "ui/sync/repo_client.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace crdt {
class Document;
}

namespace chat {

struct LocalIdentity;

inline constexpr char const* DOCUMENT_URL_FILE = "document-url";

// ORVO_CHAT_SYNC_URL (ws:// or wss://); nothing when unset or empty.
std::optional<std::string> sync_server_from_environment();

// The URL of the document in the data directory's "document-url", written
// once with a new id when missing; nothing without a data directory.
std::optional<std::string> local_document_url(std::filesystem::path const& data_dir);

// What the window shares, and how: the local document, or the one
// ORVO_CHAT_DOCUMENT names (the local one then starts over, set aside as
// "workspace.automerge.replaced-<UTC time>" unless it holds only the starter).
std::optional<orvo_ui::sync::SyncOptions> sharing_options(orvo_ui::persist::DocumentFile& file);

// The document holds exactly what a fresh start writes for `me` (the person's
// own record aside), or nothing at all: anything else is someone's work.
bool holds_only_starter(crdt::Document const& doc, LocalIdentity const& me);

// "Synced", "Syncing…", "Offline — changes stay on this device", "Not syncing".
std::string sync_status_text(orvo_ui::sync::SyncStatus status);

struct Model;

// The local person and the people whose presence is live, as the framework's presence context.
orvo_ui::presence::PresenceCtx presence_context(orvo_ui::sync::RepoClient const& client,
                                               orvo_ui::sync::RepoClient::Clock::time_point now);

// What the window shows of sharing, taken from the framework's sync client each frame.
struct SharingState {
    orvo_ui::sync::SyncStatus status = orvo_ui::sync::SyncStatus::NotSyncing;
    bool joining = false;
    orvo_ui::Rect status_rect; // where the last draw put the status line
    std::optional<orvo_ui::Rect> presence_rect; // the "people online" pill, when the last draw showed it
    // One line about the last sharing request ("That is not a Chat invite link"), shown for a while.
    std::optional<std::string> notice;
    std::chrono::steady_clock::time_point notice_until;

    void show_notice(std::string text);
    // The notice while it is current.
    std::optional<std::string> current_notice(std::chrono::steady_clock::time_point now) const;

    // Takes the client's state; publishes the local person's presence and lets
    // only people whose presence is live count as present.
    void update(orvo_ui::sync::RepoClient* client, LocalIdentity& me, Model& model);
};

} // namespace chat
