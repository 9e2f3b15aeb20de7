// What activating each control does, whether it was clicked, reached with the
// keyboard or asked for by assistive technology.

#include "app/chat_app.h"

#include "app/attachment_flow.h"
#include "app/call_host.h"
#include "app/views/frame.h"
#include "crdt/document.h"
#include "doc/ids.h"

#include <algorithm>

namespace chat {

namespace {

// Controls whose effect the permission context must allow first.
bool asks_permission(ChatControl const& control)
{
    using namespace control;
    // Eleven control kinds need permission. Any other control, such as Channel, Send or CallLeave,
    // runs without a check here; an EmojiChoice aimed at a message is checked separately in
    // activate.
    return std::holds_alternative<CategoryToggle>(control) || std::holds_alternative<AddChannel>(control) ||
           std::holds_alternative<AddCategory>(control) || std::holds_alternative<Reaction>(control) ||
           std::holds_alternative<ComposerEmoji>(control) || std::holds_alternative<Attach>(control) ||
           std::holds_alternative<AttachPick>(control) || std::holds_alternative<StartCall>(control) ||
           std::holds_alternative<CallMute>(control) || std::holds_alternative<CallDeafen>(control) ||
           std::holds_alternative<CallAudioOnly>(control);
}

} // namespace

// Does nothing when the model no longer holds the message. The local user counts as having reacted
// only when a group for this emoji exists and any of its users passes is_local, which gives
// RemoveReaction; otherwise it gives AddReaction. Both actions name current_channel, and their
// result is discarded.
void ChatApp::toggle_reaction(crdt::Document& doc, std::string const& message_id, std::string const& emoji)
{
    auto const* message = model.message(message_id);
    if (!message) return;
    auto const group = std::find_if(message->reactions.begin(), message->reactions.end(),
                                    [&](ReactionGroup const& g) { return g.emoji == emoji; });
    bool const reacted = group != message->reactions.end() &&
                         std::any_of(group->users.begin(), group->users.end(),
                                     [&](std::string const& user) { return local_identity.is_local(user); });
    if (reacted) (void)dispatch_chat_action(doc, action::RemoveReaction {current_channel, message_id, emoji, local_identity.id});
    else (void)dispatch_chat_action(doc, action::AddReaction {current_channel, message_id, emoji, local_identity.id});
}

// First clears transient state (the highlight, the selected person, a pending jump and any context
// menu) and marks a redraw, so every activation starts from a settled view. It then dispatches on
// the control's type with one std::visit, and a control without a branch changes nothing further.
void ChatApp::activate(ChatControl const& control, crdt::Document& doc)
{
    using namespace control;
    highlighted_message.reset();
    selected_person.reset();
    pending_jump_to_latest = false;
    if (context_menu) context_menu.reset();
    needs_redraw = true;

    // Short-circuit means permissions.check() runs only for controls that asks_permission lists.
    bool const allowed = !asks_permission(control) || permissions.check();
    auto const* picked = std::get_if<EmojiChoice>(&control);
    // Choosing an emoji while the picker has a target reacts to a message and changes the
    // document, so it needs permission too. An emoji for the composer does not, and the condition
    // below checks again only in the first case.
    bool const reacting = picked && emoji_picker.target;
    if (allowed && !(reacting && !permissions.check())) {
        std::visit(
            [&](auto const& c) {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, Inbox>) {
                    // Opening the inbox also closes any thread and takes focus off the thread's
                    // reply box.
                    inbox_open = true;
                    open_thread.reset();
                    thread_composer_focused = false;
                } else if constexpr (std::is_same_v<C, CurrentContext>) {
                    // Leaves the inbox for the workspace shown in the rail. Only when that
                    // workspace differs is the channel cleared and the timeline reset to follow
                    // the latest message, so returning to the same workspace keeps the open
                    // channel and thread.
                    inbox_open = false;
                    if (current_workspace != rail_workspace) {
                        current_workspace = rail_workspace;
                        current_channel.clear();
                        open_thread.reset();
                        thread_composer_focused = false;
                        follow_latest = true;
                        timeline_scroll = 0;
                    }
                } else if constexpr (std::is_same_v<C, control::Channel>) {
                    auto const* channel = model.channel(c.channel);
                    // An unknown channel id ends only this lambda; refresh(doc) below still runs.
                    if (!channel) return;
                    if (channel->kind == ChannelKind::Voice) { // a voice channel is a call to join
                        AppCallHost host(*this, doc);
                        media::join_call(call, host, channel->id);
                        return;
                    }
                    open_conversation(channel->workspace, channel->id);
                    // On a narrow window the channel list flap closes after a choice, so the
                    // conversation becomes visible.
                    if (narrow) left_flap.override_ = FlapOverride::Closed;
                    refresh(doc);
                    refresh_composer(doc);
                } else if constexpr (std::is_same_v<C, CategoryToggle>) {
                    auto const found = std::find_if(model.categories.begin(), model.categories.end(),
                                                    [&](Category const& k) { return k.id == c.category; });
                    // A category the model does not hold counts as expanded, so the first toggle
                    // asks to collapse it.
                    bool const collapsed = found != model.categories.end() && found->collapsed;
                    (void)dispatch_chat_action(doc, action::SetCategoryCollapsed {c.category, !collapsed});
                } else if constexpr (std::is_same_v<C, AddChannel>) {
                    // The id is made before dispatch so that the same id can open the new channel
                    // once the action succeeds; a refused action opens nothing.
                    auto const id = doc::new_id("c_");
                    if (dispatch_chat_action(doc, action::CreateChannel {c.workspace, c.category, id, "new-channel",
                                                                         ChannelKind::Text}))
                        open_new_channel(doc, id);
                } else if constexpr (std::is_same_v<C, AddCategory>) {
                    auto const id = doc::new_id("cat_");
                    // The new category starts with a placeholder name and goes straight into
                    // rename, after a refresh.
                    if (dispatch_chat_action(doc, action::CreateCategory {c.workspace, id, "New Category"})) {
                        refresh(doc);
                        start_rename(RenameTarget::Kind::Category, id);
                    }
                } else if constexpr (std::is_same_v<C, FocusRename> || std::is_same_v<C, FocusEdit>) {
                    // These controls only move keyboard focus; update_focus works out where it
                    // goes from the current state.
                    update_focus();
                } else if constexpr (std::is_same_v<C, control::Reaction>) {
                    toggle_reaction(doc, c.msg, c.emoji);
                } else if constexpr (std::is_same_v<C, control::AddReaction>) {
                    // Opens the picker aimed at this message. The chosen emoji comes back later as
                    // an EmojiChoice.
                    emoji_picker = EmojiPicker {true, c.msg, c.anchor};
                } else if constexpr (std::is_same_v<C, OpenThread>) {
                    // Activating the thread that is already open closes it, so the same control
                    // both opens and closes.
                    if (open_thread == c.msg) {
                        open_thread.reset();
                        thread_composer_focused = false;
                    } else {
                        open_thread = c.msg;
                        // Opened to answer in: the reply box takes the keyboard.
                        thread_composer_focused = true;
                        // The thread shows in the details panel, which a narrower window keeps closed.
                        if (compact) right_flap.override_ = FlapOverride::Open;
                    }
                    // Runs in both cases, so keyboard focus follows the thread opening or closing.
                    update_focus();
                } else if constexpr (std::is_same_v<C, EditHistory>) {
                    edit_history = EditHistoryPopup {c.msg, c.anchor};
                } else if constexpr (std::is_same_v<C, MessageActions>) {
                    open_context_menu(c, c.anchor);
                } else if constexpr (std::is_same_v<C, MentionPick>) {
                    auto const& matches = mention_suggestions.matches;
                    // The suggestion is found by user id, and choose_mention receives its index in
                    // the current matches.
                    for (std::size_t i = 0; i < matches.size(); ++i)
                        if (matches[i].id == c.user) choose_mention(doc, i);
                } else if constexpr (std::is_same_v<C, UndoLast>) {
                    undo_last(doc);
                } else if constexpr (std::is_same_v<C, ShowMore>) {
                    expanded_bodies.toggle(c.msg);
                } else if constexpr (std::is_same_v<C, EditSave>) {
                    save_edit(doc);
                } else if constexpr (std::is_same_v<C, EditCancel>) {
                    cancel_edit();
                } else if constexpr (std::is_same_v<C, EmojiChoice>) {
                    // std::exchange closes the picker and takes its target in one step. A target
                    // means the picker was opened for a message, and none means it was opened from
                    // the composer.
                    auto const target = std::exchange(emoji_picker, EmojiPicker {}).target;
                    if (target) toggle_reaction(doc, *target, c.emoji);
                    else insert_emoji(doc, c.emoji);
                } else if constexpr (std::is_same_v<C, FocusMain>) {
                    thread_composer_focused = false;
                    update_focus();
                } else if constexpr (std::is_same_v<C, FocusThread>) {
                    thread_composer_focused = true;
                    update_focus();
                } else if constexpr (std::is_same_v<C, Send>) {
                    send(doc);
                } else if constexpr (std::is_same_v<C, JumpToLatest>) {
                    timeline_scroll = 0;
                    follow_latest = true;
                } else if constexpr (std::is_same_v<C, ComposerEmoji>) {
                    // The composer picker has no target and is anchored at the pointer's position.
                    emoji_picker = EmojiPicker {true, std::nullopt, pointer};
                } else if constexpr (std::is_same_v<C, Attach>) {
                    open_picker(*this);
                } else if constexpr (std::is_same_v<C, AttachPick>) {
                    pick_file(*this, PickerFile {c.path, c.name});
                } else if constexpr (std::is_same_v<C, CloseThread>) {
                    open_thread.reset();
                    thread_composer_focused = false;
                    update_focus();
                } else if constexpr (std::is_same_v<C, ToggleLeftFlap>) {
                    // The narrow or compact flag tells toggle_flap whether the flap is currently
                    // overlaid.
                    views::toggle_flap(left_flap, narrow);
                } else if constexpr (std::is_same_v<C, ToggleRightFlap>) {
                    views::toggle_flap(right_flap, compact);
                } else if constexpr (std::is_same_v<C, TogglePeople>) {
                    views::toggle_people(*this);
                    update_focus();
                } else if constexpr (std::is_same_v<C, Dismiss>) {
                    dismiss();
                } else if constexpr (std::is_same_v<C, control::CreateWorkspace>) {
                    inbox_open = false; // the name is asked where the workspace title stands
                    start_rename(RenameTarget::Kind::NewWorkspace, "");
                } else if constexpr (std::is_same_v<C, PinList>) {
                    // Pressing the control again closes the list.
                    pin_list_open = !pin_list_open;
                } else if constexpr (std::is_same_v<C, PinnedMessage>) {
                    // The pin list closes first. A parent that is present but empty counts as no
                    // parent, so the reveal gets a parent only for a message with a non-empty one.
                    pin_list_open = false;
                    if (auto const* message = model.message(c.msg)) {
                        auto const* channel = model.channel(message->channel);
                        auto parent = message->parent && !message->parent->empty() ? message->parent : std::nullopt;
                        if (channel)
                            (void)carry_out(operation::RevealMessage {channel->workspace, channel->id, c.msg, parent}, doc);
                    }
                } else if constexpr (std::is_same_v<C, ViewImage>) {
                    image_viewer.msg = c.msg;
                } else if constexpr (std::is_same_v<C, OpenAttachment>) {
                    open_attachment(*this, c.msg);
                } else if constexpr (std::is_same_v<C, SaveAttachment>) {
                    save_attachment(*this, c.msg);
                } else if constexpr (std::is_same_v<C, control::ProfileCard>) {
                    toggle_profile_card();
                } else if constexpr (std::is_same_v<C, FocusProfileName>) {
                    update_focus();
                } else if constexpr (std::is_same_v<C, ProfileStatus>) {
                    set_profile_status(presence_at(c.status));
                } else if constexpr (std::is_same_v<C, SwitchWorkspace>) {
                    // Only a workspace the model knows is switched to.
                    if (model.workspace(c.workspace)) switch_workspace(c.workspace);
                } else if constexpr (std::is_same_v<C, VoiceChannel>) {
                    // Each call control builds an AppCallHost over this app and document just for
                    // the duration of that media call.
                    AppCallHost host(*this, doc);
                    media::join_call(call, host, c.channel);
                } else if constexpr (std::is_same_v<C, StartCall>) {
                    AppCallHost host(*this, doc);
                    media::start_call(call, host);
                } else if constexpr (std::is_same_v<C, CallParticipantsToggle>) {
                    media::toggle_participants(call);
                } else if constexpr (std::is_same_v<C, CallMute>) {
                    AppCallHost host(*this, doc);
                    media::toggle_mute(call, host);
                } else if constexpr (std::is_same_v<C, CallDeafen>) {
                    AppCallHost host(*this, doc);
                    media::toggle_deafen(call, host);
                } else if constexpr (std::is_same_v<C, CallAudioOnly>) {
                    AppCallHost host(*this, doc);
                    media::toggle_audio_only(call, host);
                } else if constexpr (std::is_same_v<C, CallExpand>) {
                    AppCallHost host(*this, doc);
                    media::toggle_expanded(call, host);
                } else if constexpr (std::is_same_v<C, CallLeave>) {
                    AppCallHost host(*this, doc);
                    media::leave_call(call, host);
                } else if constexpr (std::is_same_v<C, CallShareScreen>) {
                    // Gated inside: stopping a share needs no permission.
                    AppCallHost host(*this, doc);
                    media::toggle_screen_share(call, host);
                }
                // MessageMenu, CallDragHandle and ImageViewerImage act on other buttons only.
            },
            control);
    }
    // Runs for every activation, including ones refused for lack of permission.
    refresh(doc);
}

// Closes only the first open item in this order, one per call. The profile card comes first, with
// its name committed rather than discarded, followed by the rename, image viewer, attach panel,
// emoji picker, edit history and pin list, and last a flap held open on a narrow or compact
// window. The context menu is not listed, because activate has already cleared it.
void ChatApp::dismiss()
{
    // A click beside the rename field abandons the rename, as Escape does.
    if (profile.open) {
        commit_profile_name();
        close_profile_card();
    } else if (rename_target) cancel_rename();
    else if (image_viewer.msg) image_viewer = {};
    else if (attach_panel_open) attach_panel_open = false;
    else if (emoji_picker.open) emoji_picker = EmojiPicker {};
    else if (edit_history.msg) edit_history = EditHistoryPopup {};
    else if (pin_list_open) pin_list_open = false;
    else if (narrow && left_flap.override_ == FlapOverride::Open) left_flap.override_ = FlapOverride::Closed;
    else if (compact && right_flap.override_ == FlapOverride::Open) right_flap.override_ = FlapOverride::Closed;
}

// Closes one layer per press: the first open item in this order closes and the rest stay. Unlike
// dismiss, it closes the profile card without committing the name, and it also reaches the context
// menu, an expanded call and the open thread, but not a rename.
void ChatApp::run_escape_chain()
{
    if (profile.open) close_profile_card();
    else if (image_viewer.msg) image_viewer = {};
    else if (attach_panel_open) attach_panel_open = false;
    else if (context_menu) context_menu.reset();
    else if (emoji_picker.open) emoji_picker = EmojiPicker {};
    else if (edit_history.msg) edit_history = EditHistoryPopup {};
    else if (pin_list_open) pin_list_open = false;
    else if (call.local_call.active && call.local_call.expanded) call.local_call.expanded = false; // back to its card
    else if (open_thread) {
        open_thread.reset();
        thread_composer_focused = false;
        update_focus();
    }
    // A redraw is requested even when nothing was open.
    needs_redraw = true;
}

bool ChatApp::popup_open() const
{
    // A context menu counts only while its menu reports open. Threads, flaps and an expanded call
    // are not popups here.
    return (context_menu && context_menu->menu.is_open()) || emoji_picker.open || edit_history.msg || attach_panel_open ||
           pin_list_open || image_viewer.msg || profile.open;
}

} // namespace chat
