#pragma once

// The local person's undoable changes of this session. Each entry holds the chat
// actions that put back what one change did and those that make it again, read
// from the document just before the change, so an undo reaches peers like any edit.

#include "actions/vocabulary/chat_action.h"
#include "crdt/document.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace chat {

struct UndoEntry {
    std::vector<ChatAction> undo; // applied in order
    std::vector<ChatAction> redo;
    bool operator==(UndoEntry const&) const = default;
};

// What a deletion leaves on screen for a while: "Message deleted · Undo".
struct DeletionNotice {
    std::string text;
    std::chrono::steady_clock::time_point until;
};

struct UndoHistory {
    std::vector<UndoEntry> done; // newest last
    std::vector<UndoEntry> undone;
    std::optional<DeletionNotice> notice;
    bool replaying = false; // an undo or redo in progress records nothing itself
};

inline constexpr std::size_t undo_depth = 100;
inline constexpr std::chrono::seconds deletion_notice_time {8};

// The entry that would undo `action`, read before it is applied; nothing for the
// changes that are not undone (sends, read markers, calls, agent work, creations).
std::optional<UndoEntry> undo_entry_for(crdt::Document const& doc, ChatAction const& action);

// "Message deleted", "Channel #x deleted", "Category X deleted" for the deletions; nothing otherwise.
std::optional<std::string> deletion_text(crdt::Document const& doc, ChatAction const& action);

// Keeps `entry` as the newest change; a new change forgets what was undone.
void remember(UndoHistory& history, UndoEntry entry);

} // namespace chat
