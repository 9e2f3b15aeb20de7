// Context menus for channels, categories, the local user's own messages and
// the workspace, what each entry does, and the inline rename they start.

#include "app/chat_app.h"

#include "actions/text.h"
#include "crdt/document.h"
#include "doc/ids.h"
#include "ui/widget/clipboard.h"

#include <algorithm>
#include <array>

namespace chat {

namespace {

using orvo_ui::widget::context_menu::ItemStyle;

enum MenuCode : int {
    Rename = 0,
    Delete = 1,
    MoveUp = 2,
    MoveDown = 3,
    NewTextChannel = 4,
    NewVoiceChannel = 5,
    NewCategory = 6,
    CollapseExpand = 7,
    ArchiveUnarchive = 8,
    EditMessage = 9,
    PinUnpin = 10,
    DeleteMessage = 11,
    CopyInviteLink = 12,
    JoinWorkspace = 13,
    AddReactionToMessage = 14,
    ReplyInThread = 15,
    CopyText = 16,
    RenameWorkspace = 17,
};

struct MenuEntry {
    char const* label;
    std::optional<int> icon; // destructive entries use the destructive style instead
};

constexpr std::array<MenuEntry, 18> entries {{
    {"Rename", 49},
    {"Delete", std::nullopt},
    {"Move up", 15},
    {"Move down", 16},
    {"New text channel", 18},
    {"New voice channel", 18},
    {"New category", 18},
    {"Collapse / expand", 16},
    {"Archive / unarchive", 36},
    {"Edit message", 49},
    {"Pin / unpin", 55},
    {"Delete message", std::nullopt},
    {"Copy invite link", 55},
    {"Join a workspace…", 18},
    {"Add reaction", 3},
    {"Reply in thread", 20},
    {"Copy text", 50},
    {"Rename workspace", 49},
}};

// Every message offers the first three entries; its author also edits, pins and deletes it.
std::vector<int> message_menu_codes(bool own)
{
    if (!own) return {AddReactionToMessage, ReplyInThread, CopyText};
    return {AddReactionToMessage, ReplyInThread, CopyText, EditMessage, PinUnpin, DeleteMessage};
}

std::vector<int> menu_codes(MenuTargetKind kind, bool interactive, bool own_message)
{
    if (kind == MenuTargetKind::Workspace && interactive)
        return {NewCategory, RenameWorkspace, CopyInviteLink, JoinWorkspace};
    switch (kind) {
    case MenuTargetKind::Channel: return {Delete, ArchiveUnarchive, Rename, MoveUp, MoveDown};
    case MenuTargetKind::Category: return {NewTextChannel, NewVoiceChannel, Rename, CollapseExpand, Delete};
    case MenuTargetKind::Message: return message_menu_codes(own_message);
    case MenuTargetKind::Workspace: return {NewCategory};
    }
    return {};
}

Category const* find_category(Model const& model, std::string_view id)
{
    auto it = std::find_if(model.categories.begin(), model.categories.end(), [&](auto const& c) { return c.id == id; });
    return it == model.categories.end() ? nullptr : &*it;
}

} // namespace

void ChatApp::open_context_menu(ChatControl const& control, orvo_ui::Point at)
{
    if (auto const* c = std::get_if<control::Channel>(&control)) open_menu(MenuTargetKind::Channel, c->channel, at);
    else if (auto const* v = std::get_if<control::VoiceChannel>(&control)) open_menu(MenuTargetKind::Channel, v->channel, at);
    else if (auto const* t = std::get_if<control::CategoryToggle>(&control)) open_menu(MenuTargetKind::Category, t->category, at);
    else if (auto const* a = std::get_if<control::AddChannel>(&control)) open_menu(MenuTargetKind::Category, a->category, at);
    else if (auto const* m = std::get_if<control::MessageMenu>(&control)) {
        if (model.message(m->msg)) open_menu(MenuTargetKind::Message, m->msg, at);
    } else if (auto const* bar = std::get_if<control::MessageActions>(&control)) {
        if (model.message(bar->msg)) open_menu(MenuTargetKind::Message, bar->msg, at);
    } else {
        open_menu(MenuTargetKind::Workspace, current_workspace, at);
    }
}

void ChatApp::open_menu(MenuTargetKind kind, std::string id, orvo_ui::Point at)
{
    ChatContextMenu opened;
    opened.kind = kind;
    opened.id = std::move(id);
    opened.at = at;
    auto const* message = kind == MenuTargetKind::Message ? model.message(opened.id) : nullptr;
    bool const own = message && local_identity.is_local(message->author);
    for (int code : menu_codes(kind, interactive, own)) {
        auto const& entry = entries[std::size_t(code)];
        opened.menu.push(entry.label, code, entry.icon, entry.icon ? ItemStyle::Normal : ItemStyle::Destructive);
    }
    if (!window_bounds.empty()) opened.menu.open_at_clamped(at, window_bounds);
    else opened.menu.open_at(at);
    context_menu = std::move(opened);
    needs_redraw = true;
}

void ChatApp::reply_in_thread(Message const& message)
{
    // A reply answers the thread it is in; threads are one level deep.
    open_thread = message.parent && !message.parent->empty() ? *message.parent : message.id;
    thread_composer_focused = true;
    if (compact) right_flap.override_ = FlapOverride::Open;
    update_focus();
}

void ChatApp::carry_out_menu_item(crdt::Document& doc, MenuTargetKind kind, std::string const& id, int code,
                                  orvo_ui::Point at)
{
    switch (kind) {
    case MenuTargetKind::Channel: {
        auto const* channel = model.channel(id);
        if (code == Rename) start_rename(RenameTarget::Kind::Channel, id);
        else if (code == Delete) {
            (void)dispatch_chat_action(doc, action::DeleteChannel {id});
            if (current_channel == id) current_channel.clear();
        } else if (code == MoveUp || code == MoveDown) {
            (void)dispatch_chat_action(doc, action::ReorderChannel {id, code == MoveUp});
        } else if (code == ArchiveUnarchive && channel) {
            bool const archive = !channel->archived;
            (void)dispatch_chat_action(doc, action::ArchiveChannel {id, archive});
            if (archive && current_channel == id) current_channel.clear();
        }
        break;
    }
    case MenuTargetKind::Category: {
        auto const* category = find_category(model, id);
        auto const workspace = category ? category->workspace : current_workspace;
        if (code == Rename) start_rename(RenameTarget::Kind::Category, id);
        else if (code == Delete) (void)dispatch_chat_action(doc, action::DeleteCategory {id});
        else if (code == NewTextChannel || code == NewVoiceChannel) {
            bool const voice = code == NewVoiceChannel;
            auto const channel = doc::new_id("c_");
            if (dispatch_chat_action(doc, action::CreateChannel {workspace, id, channel, voice ? "New Voice" : "new-channel",
                                                                 voice ? ChannelKind::Voice : ChannelKind::Text}))
                open_new_channel(doc, channel);
        } else if (code == CollapseExpand) {
            (void)dispatch_chat_action(doc, action::SetCategoryCollapsed {id, !(category && category->collapsed)});
        }
        break;
    }
    case MenuTargetKind::Message: {
        auto const* message = model.message(id);
        if (code == AddReactionToMessage) emoji_picker = EmojiPicker {true, id, at};
        else if (code == ReplyInThread && message) reply_in_thread(*message);
        else if (code == CopyText && message) orvo_ui::widget::system_clipboard().set_text(message->text);
        else if (code == EditMessage) begin_edit(id);
        else if (code == PinUnpin && message)
            (void)dispatch_chat_action(doc, action::PinMessage {current_channel, id, !message->pinned});
        else if (code == DeleteMessage) (void)dispatch_chat_action(doc, action::DeleteMessage {current_channel, id});
        break;
    }
    case MenuTargetKind::Workspace:
        if (code == NewCategory) {
            auto const category = doc::new_id("cat_");
            if (dispatch_chat_action(doc, action::CreateCategory {id, category, "New Category"})) {
                refresh(doc);
                start_rename(RenameTarget::Kind::Category, category);
            }
        } else if (code == CopyInviteLink) {
            copy_invite_link();
        } else if (code == JoinWorkspace) {
            start_rename(RenameTarget::Kind::JoinLink, id);
        } else if (code == RenameWorkspace) {
            start_rename(RenameTarget::Kind::Workspace, id);
        }
        break;
    }
    refresh_composer(doc);
    needs_redraw = true;
}

void ChatApp::open_new_channel(crdt::Document& doc, std::string const& id)
{
    refresh(doc);
    // A text channel opens, as a new category unfolds; a voice room is not joined unasked.
    auto const* channel = model.channel(id);
    // The name is typed where the row stands, so a folded category unfolds first.
    auto folded = std::find_if(model.categories.begin(), model.categories.end(), [&](Category const& category) {
        return channel && category.id == channel->category && category.collapsed;
    });
    if (folded != model.categories.end()) {
        auto const category = folded->id;
        (void)dispatch_chat_action(doc, action::SetCategoryCollapsed {category, false});
        refresh(doc);
        channel = model.channel(id);
    }
    if (channel && channel->kind == ChannelKind::Text) {
        open_conversation(channel->workspace, id);
        refresh(doc);
        refresh_composer(doc);
    }
    start_rename(RenameTarget::Kind::Channel, id);
}

void ChatApp::start_rename(RenameTarget::Kind kind, std::string const& id)
{
    using Kind = RenameTarget::Kind;
    std::string name;
    if (kind == Kind::Channel) {
        if (auto const* channel = model.channel(id)) name = channel->name;
    } else if (kind == Kind::Workspace) {
        if (auto const* ws = model.workspace(id)) name = ws->name;
    } else if (kind == Kind::Category) {
        if (auto const* category = find_category(model, id)) name = category->name;
    }
    rename_target = RenameTarget {kind, id};
    rename_input.set_placeholder(kind == Kind::JoinLink       ? "Paste an invite link (automerge:…)"
                                 : kind == Kind::NewWorkspace ? "Name the new workspace"
                                                              : "");
    rename_input.set_text(name);
    update_focus();
}

void ChatApp::commit_rename(crdt::Document& doc)
{
    // A workspace is not made without a name: the field stays for one.
    bool const unnamed = text::trim_white_space(rename_input.text()).empty();
    if (unnamed && rename_target && rename_target->kind == RenameTarget::Kind::NewWorkspace) return;
    auto const target = std::exchange(rename_target, std::nullopt);
    auto const name = std::string(text::trim_white_space(rename_input.text()));
    rename_input.set_text("");
    update_focus();
    if (!target || name.empty()) return;
    switch (target->kind) {
    case RenameTarget::Kind::JoinLink: return join_workspace(name);
    case RenameTarget::Kind::NewWorkspace: (void)create_workspace(doc, name); break;
    case RenameTarget::Kind::Workspace: (void)dispatch_chat_action(doc, action::RenameWorkspace {target->id, name}); break;
    case RenameTarget::Kind::Channel: (void)dispatch_chat_action(doc, action::RenameChannel {target->id, name}); break;
    case RenameTarget::Kind::Category: (void)dispatch_chat_action(doc, action::RenameCategory {target->id, name}); break;
    }
}

void ChatApp::cancel_rename()
{
    rename_target.reset();
    rename_input.set_text("");
    update_focus();
}

} // namespace chat
