// Putting back what a delete removed, so an undo reaches peers as an ordinary change.

#include "doc/apply_members.h"
#include "doc/create.h"
#include "doc/message_index.h"
#include "doc/messages.h"
#include "doc/read.h"
#include "doc/refusals.h"
#include "doc/validate_send.h"
#include "doc/write.h"

#include <algorithm>
#include <limits>

namespace chat::doc::members {

namespace {

std::uint32_t stored_order(std::int64_t order)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(order, 0, std::numeric_limits<std::uint32_t>::max()));
}

NewMessage as_record(action::RestoredMessage const& restored)
{
    NewMessage message;
    message.author = restored.author;
    message.ts = restored.ts;
    message.parent = restored.parent;
    message.edited = restored.edited;
    message.text = restored.text;
    message.mentions = restored.mentions;
    message.attachment = restored.attachment;
    message.reference = restored.reference;
    for (auto const& edit : restored.history)
        message.history.push_back({edit.ts, edit.text});
    for (auto const& group : restored.reactions)
        message.reactions.push_back({group.emoji, group.people});
    message.work = restored.work;
    return message;
}

// A restored message carries what it had, attachments the document held included, so
// only what keeps the document sound is checked: its place, a free id and the size bound.
base::Result<void> check_restorable(crdt::Document& doc, std::string const& channel,
                                    action::RestoredMessage const& restored)
{
    if (!read_record(doc, "channels", channel))
        return base::error("conversation no longer exists");
    if (restored.id.empty() || restored.id.size() > max_message_id_bytes)
        return base::error("the message id is not 1 to 128 bytes");
    if (message_exists(doc, restored.id))
        return base::error(std::string(id_in_use));
    if (restored.text.size() > max_message_text_bytes)
        return base::error("the text is longer than 65,536 bytes");
    return {};
}

base::Result<void> put_back(crdt::Document& doc, std::string const& channel, action::RestoredMessage const& restored)
{
    TRY_VOID(check_restorable(doc, channel, restored));
    auto const position = static_cast<std::size_t>(std::max<std::int64_t>(restored.position, 0));
    place_message(doc, channel, position, restored.id, as_record(restored));
    note_message_appended(doc, restored.id);
    if (restored.pinned) {
        if (auto const slot = find_message(doc, channel, restored.id))
            put_boolean(doc, slot->message, "pinned", true);
    }
    return {};
}

} // namespace

base::Result<void> apply(crdt::Document& doc, action::RestoreMessage const& restore, ActingPerson const& by)
{
    // Only the author deletes a message, so only the author puts it back.
    if (!by.is(restore.message.author))
        return base::error(std::string(only_the_author));
    return put_back(doc, restore.channel, restore.message);
}

base::Result<void> apply(crdt::Document& doc, action::RestoreChannel const& restore)
{
    if (read_record(doc, "channels", restore.id))
        return base::error(std::string(id_in_use));
    create_channel(doc, restore.id,
                   {restore.workspace, restore.category, restore.name, restore.topic, restore.kind,
                    stored_order(restore.order)});
    if (restore.archived) {
        if (auto const map = read_record(doc, "channels", restore.id))
            put_boolean(doc, *map, "archived", true);
    }
    // A message that cannot come back (its id taken meanwhile) stays out; the rest still does.
    for (auto const& restored : restore.messages)
        (void)put_back(doc, restore.id, restored);
    return {};
}

base::Result<void> apply(crdt::Document& doc, action::RestoreCategory const& restore)
{
    if (read_record(doc, "categories", restore.id))
        return base::error(std::string(id_in_use));
    create_category(doc, restore.id, {restore.workspace, restore.name, stored_order(restore.order)});
    if (restore.collapsed) {
        if (auto const map = read_record(doc, "categories", restore.id))
            put_boolean(doc, *map, "collapsed", true);
    }
    // Channels moved elsewhere since the delete stay where they are now.
    for (auto const& placement : restore.channels) {
        auto const map = read_record(doc, "channels", placement.id);
        if (!map || !read_string(doc, *map, "category").value_or("").empty())
            continue;
        put_string(doc, *map, "category", restore.id);
        put_integer(doc, *map, "order", stored_order(placement.order));
    }
    return {};
}

} // namespace chat::doc::members
