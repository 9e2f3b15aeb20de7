#include "app/undo.h"

#include "doc/messages.h"
#include "doc/read.h"
#include "model/messages.h"
#include "model/structure.h"

#include <algorithm>

namespace chat {

namespace {

action::RestoredMessage restored(Message const& message, std::int64_t position)
{
    action::RestoredMessage out;
    out.position = position;
    out.id = message.id;
    out.author = message.author;
    out.ts = message.ts;
    out.text = message.text;
    out.parent = message.parent;
    if (message.attachment) out.attachment = *message.attachment;
    out.mentions = message.mentions;
    if (message.reference) out.reference = *message.reference;
    out.edited = message.edited;
    for (auto const& entry : message.history) out.history.push_back({entry.ts, entry.text});
    for (auto const& group : message.reactions) out.reactions.push_back({group.emoji, group.users});
    out.pinned = message.pinned;
    if (message.work) out.work = *message.work;
    return out;
}

std::optional<Channel> find_channel(crdt::Document const& doc, std::string_view id)
{
    for (auto& channel : list_channels(doc))
        if (channel.id == id) return std::move(channel);
    return std::nullopt;
}

std::optional<Workspace> find_workspace(crdt::Document const& doc, std::string_view id)
{
    for (auto& workspace : list_workspaces(doc))
        if (workspace.id == id) return std::move(workspace);
    return std::nullopt;
}

std::optional<Category> find_category(crdt::Document const& doc, std::string_view id)
{
    for (auto& category : list_categories(doc))
        if (category.id == id) return std::move(category);
    return std::nullopt;
}

std::optional<Message> find_message(crdt::Document const& doc, std::string_view channel, std::string_view id,
                                    std::size_t& position)
{
    auto const slot = doc::find_message(doc, channel, id);
    if (!slot) return std::nullopt;
    position = slot->index;
    return read_message(doc, doc.view(slot->message), channel);
}

UndoEntry both_ways(ChatAction undo, ChatAction redo) { return UndoEntry {{std::move(undo)}, {std::move(redo)}}; }

bool reacted(Message const& message, std::string_view emoji, std::string_view user)
{
    return std::any_of(message.reactions.begin(), message.reactions.end(), [&](ReactionGroup const& group) {
        return group.emoji == emoji && std::find(group.users.begin(), group.users.end(), user) != group.users.end();
    });
}

} // namespace

std::optional<UndoEntry> undo_entry_for(crdt::Document const& doc, ChatAction const& chat_action)
{
    using namespace action;
    std::size_t position = 0;
    return std::visit(
        [&](auto const& a) -> std::optional<UndoEntry> {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, DeleteMessage>) {
                auto const message = find_message(doc, a.channel, a.id, position);
                if (!message) return std::nullopt;
                return both_ways(RestoreMessage {a.channel, restored(*message, std::int64_t(position))}, a);
            } else if constexpr (std::is_same_v<A, EditMessage>) {
                auto const message = find_message(doc, a.channel, a.id, position);
                if (!message || message->text == a.text) return std::nullopt;
                return both_ways(EditMessage {a.channel, a.id, message->text, a.ts}, a);
            } else if constexpr (std::is_same_v<A, action::AddReaction>) {
                auto const message = find_message(doc, a.channel, a.msg, position);
                if (!message || reacted(*message, a.emoji, a.user)) return std::nullopt;
                return both_ways(RemoveReaction {a.channel, a.msg, a.emoji, a.user}, a);
            } else if constexpr (std::is_same_v<A, RemoveReaction>) {
                auto const message = find_message(doc, a.channel, a.msg, position);
                if (!message || !reacted(*message, a.emoji, a.user)) return std::nullopt;
                return both_ways(action::AddReaction {a.channel, a.msg, a.emoji, a.user}, a);
            } else if constexpr (std::is_same_v<A, PinMessage>) {
                auto const message = find_message(doc, a.channel, a.msg, position);
                if (!message || message->pinned == a.pinned) return std::nullopt;
                return both_ways(PinMessage {a.channel, a.msg, message->pinned}, a);
            } else if constexpr (std::is_same_v<A, RenameChannel>) {
                auto const channel = find_channel(doc, a.id);
                if (!channel || channel->name == a.name) return std::nullopt;
                return both_ways(RenameChannel {a.id, channel->name}, a);
            } else if constexpr (std::is_same_v<A, RenameWorkspace>) {
                auto const workspace = find_workspace(doc, a.id);
                if (!workspace || workspace->name == a.name) return std::nullopt;
                return both_ways(RenameWorkspace {a.id, workspace->name}, a);
            } else if constexpr (std::is_same_v<A, ArchiveChannel>) {
                auto const channel = find_channel(doc, a.id);
                if (!channel || channel->archived == a.archived) return std::nullopt;
                return both_ways(ArchiveChannel {a.id, channel->archived}, a);
            } else if constexpr (std::is_same_v<A, DeleteChannel>) {
                auto const channel = find_channel(doc, a.id);
                if (!channel) return std::nullopt;
                RestoreChannel restore {channel->workspace, channel->category, channel->id, channel->name,
                                        channel->topic, channel->kind, channel->order, channel->archived, {}};
                auto const messages = channel_messages(doc, a.id);
                for (std::size_t i = 0; i < messages.size(); ++i)
                    restore.messages.push_back(restored(messages[i], std::int64_t(i)));
                return both_ways(std::move(restore), a);
            } else if constexpr (std::is_same_v<A, RenameCategory>) {
                auto const category = find_category(doc, a.id);
                if (!category || category->name == a.name) return std::nullopt;
                return both_ways(RenameCategory {a.id, category->name}, a);
            } else if constexpr (std::is_same_v<A, DeleteCategory>) {
                auto const category = find_category(doc, a.id);
                if (!category) return std::nullopt;
                RestoreCategory restore {category->workspace, category->id, category->name, category->order,
                                         category->collapsed, {}};
                for (auto const& channel : list_channels(doc))
                    if (channel.category == a.id) restore.channels.push_back({channel.id, channel.order});
                return both_ways(std::move(restore), a);
            } else {
                return std::nullopt;
            }
        },
        chat_action);
}

std::optional<std::string> deletion_text(crdt::Document const& doc, ChatAction const& chat_action)
{
    if (std::holds_alternative<action::DeleteMessage>(chat_action)) return std::string("Message deleted");
    if (auto const* remove = std::get_if<action::DeleteChannel>(&chat_action)) {
        auto const channel = find_channel(doc, remove->id);
        return channel ? "Channel #" + channel->name + " deleted" : std::string("Channel deleted");
    }
    if (auto const* remove = std::get_if<action::DeleteCategory>(&chat_action)) {
        auto const category = find_category(doc, remove->id);
        return category ? "Category " + category->name + " deleted" : std::string("Category deleted");
    }
    return std::nullopt;
}

void remember(UndoHistory& history, UndoEntry entry)
{
    history.undone.clear();
    history.done.push_back(std::move(entry));
    if (history.done.size() > undo_depth) history.done.erase(history.done.begin());
}

} // namespace chat
