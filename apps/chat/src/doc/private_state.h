#pragma once

// The per-device document "private.automerge": what belongs to this device's
// user alone and is never shared. Drafts keep the shared document's layout
// (root map "drafts", draft key -> text), so doc/drafts.h reads and writes them
// here; beside them the root map "open" records the open conversation.

#include "crdt/document.h"

#include <cstddef>
#include <optional>
#include <string>

namespace chat::doc {

inline constexpr char const* PRIVATE_DOCUMENT_FILE = "private.automerge";

// Where the user was: workspace and channel ids (empty for none) and the open thread's root.
struct OpenConversation {
    std::string workspace;
    std::string channel;
    std::optional<std::string> thread;
    bool operator==(OpenConversation const&) const = default;
};

OpenConversation read_open_conversation(crdt::Document const& private_doc);
// Writes only the fields that differ.
void write_open_conversation(crdt::Document& private_doc, OpenConversation const& open);

// What the person chose on their profile card on this device: a display name
// (empty: the one the system gives) and a status ("online", "idle", "dnd",
// "offline"; empty: online). Kept here so a restart keeps them.
struct ChosenProfile {
    std::string name;
    std::string status;
    bool operator==(ChosenProfile const&) const = default;
};

ChosenProfile read_chosen_profile(crdt::Document const& private_doc);
// Writes only the fields that differ.
void write_chosen_profile(crdt::Document& private_doc, ChosenProfile const& profile);

// Earlier versions kept drafts in the shared document, where everyone would
// read them. The first time a device runs this version, the non-empty drafts
// there move to the private document (a private draft already there wins) and
// the shared "drafts" map is deleted; later runs leave the shared document
// alone, so another person's old client can never push drafts into ours.
// Answers how many drafts moved.
std::size_t move_shared_drafts(crdt::Document& shared_doc, crdt::Document& private_doc);

} // namespace chat::doc
