#include "doc/private_state.h"

#include "doc/drafts.h"
#include "doc/read.h"
#include "doc/write.h"

namespace chat::doc {

namespace {

constexpr std::string_view moved_marker = "shared_drafts_moved";

void put_string_if_different(crdt::Document& doc, crdt::ObjId const& obj, std::string_view key,
                             std::string_view value)
{
    if (read_string(doc, obj, key) != value) put_string(doc, obj, key, value);
}

} // namespace

OpenConversation read_open_conversation(crdt::Document const& private_doc)
{
    OpenConversation open;
    auto const map = read_map(private_doc, crdt::Document::root(), "open");
    if (!map) return open;
    open.workspace = read_string(private_doc, *map, "workspace").value_or("");
    open.channel = read_string(private_doc, *map, "channel").value_or("");
    auto thread = read_string(private_doc, *map, "thread").value_or("");
    if (!thread.empty()) open.thread = std::move(thread);
    return open;
}

void write_open_conversation(crdt::Document& private_doc, OpenConversation const& open)
{
    if (read_open_conversation(private_doc) == open && read_map(private_doc, crdt::Document::root(), "open")) return;
    auto const map = ensure_map(private_doc, crdt::Document::root(), "open");
    put_string_if_different(private_doc, map, "workspace", open.workspace);
    put_string_if_different(private_doc, map, "channel", open.channel);
    put_string_if_different(private_doc, map, "thread", open.thread.value_or(""));
}

ChosenProfile read_chosen_profile(crdt::Document const& private_doc)
{
    ChosenProfile profile;
    auto const map = read_map(private_doc, crdt::Document::root(), "profile");
    if (!map) return profile;
    profile.name = read_string(private_doc, *map, "name").value_or("");
    profile.status = read_string(private_doc, *map, "status").value_or("");
    return profile;
}

void write_chosen_profile(crdt::Document& private_doc, ChosenProfile const& profile)
{
    if (read_chosen_profile(private_doc) == profile) return;
    auto const map = ensure_map(private_doc, crdt::Document::root(), "profile");
    put_string_if_different(private_doc, map, "name", profile.name);
    put_string_if_different(private_doc, map, "status", profile.status);
}

std::size_t move_shared_drafts(crdt::Document& shared_doc, crdt::Document& private_doc)
{
    auto const root = crdt::Document::root();
    if (read_boolean(private_doc, root, moved_marker).value_or(false)) return 0;
    std::size_t moved = 0;
    if (auto const drafts = read_map(shared_doc, root, "drafts")) {
        for (auto const& key : shared_doc.keys(*drafts)) {
            auto const text = read_text(shared_doc, *drafts, key).value_or("");
            if (text.empty() || !read_draft(private_doc, key).empty()) continue;
            set_draft(private_doc, key, text);
            ++moved;
        }
    }
    if (shared_doc.get(root, "drafts")) delete_key(shared_doc, root, "drafts");
    put_boolean(private_doc, root, moved_marker, true);
    return moved;
}

} // namespace chat::doc
