// Ctrl+Z and Ctrl+Shift+Z: the kept entries replayed as chat actions of the local person.

#include "app/chat_app.h"

#include "crdt/document.h"

#include <spdlog/spdlog.h>

namespace chat {

namespace {

// An edit put back or made again is a new edit: it carries the time it happens.
ChatAction stamped(ChatAction action, std::int64_t now)
{
    if (auto* edit = std::get_if<action::EditMessage>(&action)) edit->ts = now;
    return action;
}

} // namespace

void ChatApp::undo_last(crdt::Document& doc)
{
    if (undo.done.empty()) return;
    auto entry = std::move(undo.done.back());
    undo.done.pop_back();
    undo.notice.reset();
    undo.replaying = true;
    bool complete = true;
    for (auto const& step : entry.undo) complete = dispatch_chat_action(doc, stamped(step, message_time())).has_value() && complete;
    undo.replaying = false;
    // Something else took the place meanwhile (a peer reused the id): nothing to redo then.
    if (complete) undo.undone.push_back(std::move(entry));
    else spdlog::info("undo could not put everything back");
    refresh(doc);
    refresh_composer(doc);
}

void ChatApp::redo_last(crdt::Document& doc)
{
    if (undo.undone.empty()) return;
    auto entry = std::move(undo.undone.back());
    undo.undone.pop_back();
    undo.replaying = true;
    bool complete = true;
    for (auto const& step : entry.redo) complete = dispatch_chat_action(doc, stamped(step, message_time())).has_value() && complete;
    undo.replaying = false;
    for (auto const& step : entry.redo)
        if (auto const* channel = std::get_if<action::DeleteChannel>(&step); channel && current_channel == channel->id)
            current_channel.clear();
    if (complete) undo.done.push_back(std::move(entry));
    refresh(doc);
    refresh_composer(doc);
}

} // namespace chat
