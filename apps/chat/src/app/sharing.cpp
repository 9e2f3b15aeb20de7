#include "app/sharing.h"

#include "app/chat_app.h"
#include "app/launch.h"
#include "app/local_identity.h"
#include "app/projection.h"
#include "doc/presence.h"
#include "doc/read.h"
#include "doc/seed.h"
#include "ui/launch/window_loop.h"
#include "ui/presence/presence_ctx.h"
#include "ui/sync/document_id.h"
#include "ui/widget/clipboard.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace chat {

namespace {

using orvo_ui::sync::DocumentId;

std::optional<std::string> read_first_line(std::filesystem::path const& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

bool write_line(std::filesystem::path const& path, std::string const& line)
{
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!(out << line << "\n")) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

// Whether two objects hold the same values, whatever their history.
bool same_content(crdt::Document const& a, crdt::ObjId const& in_a, crdt::Document const& b, crdt::ObjId const& in_b);

bool same_value(crdt::Document const& a, crdt::Value const& x, crdt::Document const& b, crdt::Value const& y)
{
    auto const* object_x = std::get_if<crdt::ObjectRef>(&x);
    auto const* object_y = std::get_if<crdt::ObjectRef>(&y);
    if (!object_x || !object_y) return !object_x && !object_y && std::get<crdt::ScalarValue>(x) == std::get<crdt::ScalarValue>(y);
    return object_x->type == object_y->type && same_content(a, object_x->id, b, object_y->id);
}

bool same_content(crdt::Document const& a, crdt::ObjId const& in_a, crdt::Document const& b, crdt::ObjId const& in_b)
{
    auto const type = a.object_type(in_a);
    if (type != b.object_type(in_b)) return false;
    if (type == crdt::ObjType::Text) return a.text(in_a) == b.text(in_b);
    if (type == crdt::ObjType::List) {
        if (a.length(in_a) != b.length(in_b)) return false;
        for (std::size_t i = 0; i < a.length(in_a); ++i) {
            auto x = a.get(in_a, i), y = b.get(in_b, i);
            if (!x || !y || !same_value(a, *x, b, *y)) return false;
        }
        return true;
    }
    auto const keys = a.keys(in_a);
    if (keys != b.keys(in_b)) return false;
    return std::all_of(keys.begin(), keys.end(), [&](std::string const& key) {
        auto x = a.get(in_a, key), y = b.get(in_b, key);
        return x && y && same_value(a, *x, b, *y);
    });
}

} // namespace

std::optional<std::string> sync_server_from_environment()
{
    char const* url = std::getenv("ORVO_CHAT_SYNC_URL");
    if (!url || !*url) return std::nullopt;
    std::string_view text(url);
    if (!text.starts_with("ws://") && !text.starts_with("wss://")) {
        spdlog::error("ORVO_CHAT_SYNC_URL={} is not a ws:// or wss:// address; not syncing", text);
        return std::nullopt;
    }
    return std::string(text);
}

std::optional<std::string> local_document_url(std::filesystem::path const& data_dir)
{
    auto path = data_dir / DOCUMENT_URL_FILE;
    if (auto line = read_first_line(path); line && orvo_ui::sync::parse_document_url(*line)) return line;
    auto url = orvo_ui::sync::document_url(orvo_ui::sync::random_document_id());
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (!write_line(path, url)) spdlog::error("cannot write {}", path.string());
    return url;
}

bool holds_only_starter(crdt::Document const& doc, LocalIdentity const& me)
{
    // What a fresh start writes; the local person's own record (presence,
    // colour) is the one thing that may differ.
    auto const root = crdt::Document::root();
    if (doc.keys(root).empty()) return true;
    crdt::Document starter;
    doc::seed_starter(starter, me.id, me.name, me.initials);
    if (auto users = doc::read_map(doc, root, "users")) {
        auto const ids = doc.keys(*users);
        if (ids.size() > 1 || (ids.size() == 1 && ids[0] != me.id)) return false;
    }
    auto const keys = doc.keys(root);
    if (keys != starter.keys(root)) return false;
    return std::all_of(keys.begin(), keys.end(), [&](std::string const& key) {
        if (key == "users") return true;
        auto mine = doc.get(root, key), fresh = starter.get(root, key);
        return mine && fresh && same_value(doc, *mine, starter, *fresh);
    });
}

std::optional<orvo_ui::sync::SyncOptions> sharing_options(orvo_ui::persist::DocumentFile& file)
{
    auto server = sync_server_from_environment();
    auto dir = resolve_data_dir();
    bool known = dir && read_first_line(*dir / DOCUMENT_URL_FILE).has_value();
    // The URL is kept even while not syncing, so an invite link can be copied.
    std::optional<std::string> local = dir ? local_document_url(*dir) : std::nullopt;
    if (!server) return std::nullopt;

    orvo_ui::sync::SyncOptions options;
    options.server_url = *server;
    options.document = local ? *orvo_ui::sync::parse_document_url(*local) : orvo_ui::sync::random_document_id();
    bool joined = false;
    if (char const* join = std::getenv("ORVO_CHAT_DOCUMENT"); join && *join) {
        auto wanted = orvo_ui::sync::parse_document_url(join);
        if (!wanted) {
            spdlog::error("ORVO_CHAT_DOCUMENT={} is not a Chat invite link; sharing the local document", join);
        } else if (*wanted != options.document) {
            auto& doc = file.document();
            if (!doc.heads().empty()) {
                bool keep = !holds_only_starter(doc, identity_from_environment(dir));
                auto aside = file.start_over(keep ? std::optional<std::string>(".replaced-") : std::nullopt);
                if (!aside) {
                    spdlog::error("cannot join {}: {}", join, aside.error());
                    return options;
                }
                if (*aside) spdlog::info("the local workspace was moved to {}", (*aside)->string());
            }
            options.document = *wanted;
            joined = true;
            if (dir && !write_line(*dir / DOCUMENT_URL_FILE, orvo_ui::sync::document_url(*wanted)))
                spdlog::error("cannot write {}", (*dir / DOCUMENT_URL_FILE).string());
        }
    }
    // An empty local document behind a URL known from before is a join still
    // waiting for its document; a new data directory starts its own.
    options.joining = file.document().heads().empty() && (known || joined);
    return options;
}

std::string sync_status_text(orvo_ui::sync::SyncStatus status)
{
    switch (status) {
    case orvo_ui::sync::SyncStatus::Synced: return "Synced";
    case orvo_ui::sync::SyncStatus::Syncing: return "Syncing…";
    case orvo_ui::sync::SyncStatus::Offline: return "Offline — changes stay on this device";
    case orvo_ui::sync::SyncStatus::NotSyncing: return "Not syncing";
    }
    return "Not syncing";
}

} // namespace chat

namespace chat {

orvo_ui::presence::PresenceCtx presence_context(orvo_ui::sync::RepoClient const& client,
                                               orvo_ui::sync::RepoClient::Clock::time_point now)
{
    orvo_ui::presence::PresenceCtx context;
    std::string me;
    if (auto const& self = client.local_presence()) {
        me = (*self)["user"];
        context.set_self(me, (*self)["name"]);
    }
    // Nobody else speaks for the local person, whatever a peer claims.
    for (auto const& person : client.live_presence(now))
        if (person.user != me) context.set_person(person.user, person.name);
    return context;
}

void SharingState::update(orvo_ui::sync::RepoClient* client, LocalIdentity& me, Model& model)
{
    status = client ? client->status() : orvo_ui::sync::SyncStatus::NotSyncing;
    joining = client && client->joining();
    if (!client || joining) return;
    client->set_local_presence(me.id, me.name, "online");
    auto const now = orvo_ui::sync::RepoClient::Clock::now();
    apply_presence(me, presence_context(*client, now));
    auto const live = client->live_presence(now);
    for (auto& person : model.workspace_people) {
        if (me.is_local(person.id)) continue;
        auto heard = std::find_if(live.begin(), live.end(), [&](auto const& p) { return p.user == person.id; });
        person.presence = heard == live.end() ? Presence::Offline : doc::presence_from_name(heard->status);
    }
}

} // namespace chat

namespace chat {

namespace {
constexpr auto notice_lifetime = std::chrono::seconds(8);
}

void SharingState::show_notice(std::string text)
{
    notice = std::move(text);
    notice_until = std::chrono::steady_clock::now() + notice_lifetime;
}

std::optional<std::string> SharingState::current_notice(std::chrono::steady_clock::time_point now) const
{
    if (notice && now < notice_until) return notice;
    return std::nullopt;
}

void ChatApp::copy_invite_link()
{
    std::optional<std::string> url;
    if (auto* client = orvo_ui::sync::active_client()) url = orvo_ui::sync::document_url(client->document());
    else if (auto dir = resolve_data_dir()) url = local_document_url(*dir);
    if (!url) return sharing.show_notice("This workspace has no invite link: it is not saved anywhere");
    orvo_ui::widget::system_clipboard().set_text(*url);
    sharing.show_notice("Invite link copied");
}

void ChatApp::join_workspace(std::string const& link)
{
    if (!orvo_ui::sync::parse_document_url(link)) return sharing.show_notice("That is not a Chat invite link");
    if (!sync_server_from_environment()) return sharing.show_notice("Set ORVO_CHAT_SYNC_URL to join a workspace");
    setenv("ORVO_CHAT_DOCUMENT", link.c_str(), 1);
    orvo_ui::launch::request_restart();
}

} // namespace chat
