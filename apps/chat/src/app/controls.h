#pragma once

// Everything the user can point at, focus or reach through assistive
// technology is one `ChatControl`. Drawing records where each one is
// (`HitRegion`); input hit-tests those records; the accessibility tree exposes
// the same controls as synthetic nodes with the ids and labels given here.

#include "model/records.h"
#include "ui/a11y/access_node.h"
#include "ui/core/geometry.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace chat {

class ChatApp;

namespace control {

// Members without fields compare equal to each other by type alone.
#define CHAT_PLAIN_CONTROL(Name)                              \
    struct Name {                                             \
        bool operator==(Name const&) const = default;         \
    }

CHAT_PLAIN_CONTROL(Inbox);
CHAT_PLAIN_CONTROL(CurrentContext);
struct Channel {
    std::string channel;
    bool operator==(Channel const&) const = default;
};
struct VoiceChannel {
    std::string channel;
    bool operator==(VoiceChannel const&) const = default;
};
struct CategoryToggle {
    std::string category;
    bool operator==(CategoryToggle const&) const = default;
};
struct AddChannel {
    std::string workspace;
    std::string category;
    bool operator==(AddChannel const&) const = default;
};
struct AddCategory {
    std::string workspace;
    bool operator==(AddCategory const&) const = default;
};
CHAT_PLAIN_CONTROL(FocusRename);
struct Reaction {
    std::string msg;
    std::string emoji;
    bool operator==(Reaction const&) const = default;
};
struct AddReaction {
    std::string msg;
    orvo_ui::Point anchor;
    bool operator==(AddReaction const&) const = default;
};
struct OpenThread {
    std::string msg;
    bool operator==(OpenThread const&) const = default;
};
struct EditHistory {
    std::string msg;
    orvo_ui::Point anchor;
    bool operator==(EditHistory const&) const = default;
};
struct MessageMenu {
    std::string msg;
    bool operator==(MessageMenu const&) const = default;
};
CHAT_PLAIN_CONTROL(EditSave);
CHAT_PLAIN_CONTROL(EditCancel);
CHAT_PLAIN_CONTROL(FocusEdit);
struct EmojiChoice {
    std::string emoji;
    bool operator==(EmojiChoice const&) const = default;
};
CHAT_PLAIN_CONTROL(FocusMain);
CHAT_PLAIN_CONTROL(FocusThread);
CHAT_PLAIN_CONTROL(Send);
CHAT_PLAIN_CONTROL(JumpToLatest);
CHAT_PLAIN_CONTROL(ComposerEmoji);
CHAT_PLAIN_CONTROL(Attach);
struct AttachPick {
    std::string path; // identifies the file
    std::string name; // what the label shows
    bool operator==(AttachPick const&) const = default;
};
CHAT_PLAIN_CONTROL(StartCall);
CHAT_PLAIN_CONTROL(CloseThread);
CHAT_PLAIN_CONTROL(CallDragHandle);
CHAT_PLAIN_CONTROL(CallParticipantsToggle);
CHAT_PLAIN_CONTROL(CallMute);
CHAT_PLAIN_CONTROL(CallDeafen);
CHAT_PLAIN_CONTROL(CallAudioOnly);
CHAT_PLAIN_CONTROL(CallShareScreen);
CHAT_PLAIN_CONTROL(CallExpand);
CHAT_PLAIN_CONTROL(CallLeave);
CHAT_PLAIN_CONTROL(ToggleLeftFlap);
CHAT_PLAIN_CONTROL(ToggleRightFlap);
CHAT_PLAIN_CONTROL(Dismiss);
// Under a message body cut for length: lays out the rest, or cuts it again.
struct ShowMore {
    std::string msg;
    bool operator==(ShowMore const&) const = default;
};
// The "⋯" of a message's action bar: opens the message menu at the anchor.
struct MessageActions {
    std::string msg;
    orvo_ui::Point anchor;
    bool operator==(MessageActions const&) const = default;
};
// A person offered for the "@" word being typed in a composer.
struct MentionPick {
    std::string user;
    std::string name;
    bool operator==(MentionPick const&) const = default;
};
// The Undo of the notice a deletion leaves.
CHAT_PLAIN_CONTROL(UndoLast);
// The timeline's scrollbar thumb: a press starts dragging it.
CHAT_PLAIN_CONTROL(TimelineScrollbar);

// The rail's "+": asks for a name, then makes and opens a workspace.
CHAT_PLAIN_CONTROL(CreateWorkspace);
// A workspace on the rail other than the one it shows as current.
struct SwitchWorkspace {
    std::string workspace;
    bool operator==(SwitchWorkspace const&) const = default;
};
// The header's people button: shows or hides the people panel at any width.
CHAT_PLAIN_CONTROL(TogglePeople);
// The header's pin button and the rows of the list it opens.
CHAT_PLAIN_CONTROL(PinList);
struct PinnedMessage {
    std::string msg;
    bool operator==(PinnedMessage const&) const = default;
};
// Attachments: the image that opens the viewer, and a card's buttons.
struct ViewImage {
    std::string msg;
    bool operator==(ViewImage const&) const = default;
};
// The viewed image itself: a click on it keeps the viewer open.
CHAT_PLAIN_CONTROL(ImageViewerImage);
struct OpenAttachment {
    std::string msg;
    bool operator==(OpenAttachment const&) const = default;
};
struct SaveAttachment {
    std::string msg;
    bool operator==(SaveAttachment const&) const = default;
};
// The local person's footer, and the profile card it opens.
CHAT_PLAIN_CONTROL(ProfileCard);
CHAT_PLAIN_CONTROL(FocusProfileName);
struct ProfileStatus {
    int status = 0; // the presence, in the order online, idle, do not disturb, offline
    bool operator==(ProfileStatus const&) const = default;
};

#undef CHAT_PLAIN_CONTROL

} // namespace control

// The members in their fixed order; `index()` is the member number.
using ChatControl = std::variant<
    control::Inbox, control::CurrentContext, control::Channel, control::VoiceChannel, control::CategoryToggle,
    control::AddChannel, control::AddCategory, control::FocusRename, control::Reaction, control::AddReaction,
    control::OpenThread, control::EditHistory, control::MessageMenu, control::EditSave, control::EditCancel,
    control::FocusEdit, control::EmojiChoice, control::FocusMain, control::FocusThread, control::Send,
    control::JumpToLatest, control::ComposerEmoji, control::Attach, control::AttachPick, control::StartCall,
    control::CloseThread, control::CallDragHandle, control::CallParticipantsToggle, control::CallMute,
    control::CallDeafen, control::CallAudioOnly, control::CallShareScreen, control::CallExpand, control::CallLeave,
    control::ToggleLeftFlap, control::ToggleRightFlap, control::Dismiss, control::ShowMore, control::MessageActions,
    control::MentionPick, control::UndoLast, control::TimelineScrollbar,
    control::CreateWorkspace, control::SwitchWorkspace, control::TogglePeople, control::PinList,
    control::PinnedMessage, control::ViewImage, control::ImageViewerImage, control::OpenAttachment,
    control::SaveAttachment, control::ProfileCard, control::FocusProfileName, control::ProfileStatus>;

inline constexpr std::size_t CHAT_CONTROL_COUNT = std::variant_size_v<ChatControl>;
static_assert(CHAT_CONTROL_COUNT == 54);

// The message a control belongs to (its chips, bar buttons, marks), if any.
std::optional<std::string> control_message(ChatControl const& control);

// The presence a `ProfileStatus` carries; anything unknown is online.
Presence presence_at(int index);

// The member's name, e.g. "VoiceChannel".
std::string_view control_name(ChatControl const& control);
// The name with its fields in braces: `Channel { channel: "c_x" }`; the bare name without fields.
std::string control_debug_text(ChatControl const& control);
std::string control_node_id(ChatControl const& control);
// Controls that assistive technology does not reach as nodes of their own.
bool has_synthetic_node(ChatControl const& control);

// The accessible role a control reports, and the state that role reports.
enum class ControlRole { Button, Toggle, Selectable, TextField, Text, None };
ControlRole control_role(ChatControl const& control);
orvo_ui::AccessRole access_role(ControlRole role);

// Label and state read the current interface state (unread counts, names, flags).
std::string control_label(ChatControl const& control, ChatApp const& app);
orvo_ui::AccessStates control_states(ChatControl const& control, ChatApp const& app);

// Where on screen a control sits; keyboard focus visits the zones in this order,
// whatever order drawing stacked them in.
enum class ScreenZone { Navigation, Header, Timeline, Composer, Details, Overlay };

struct HitRegion {
    orvo_ui::Rect rect;
    ChatControl control;
    ScreenZone zone = ScreenZone::Overlay;
    bool operator==(HitRegion const&) const = default;
};

// A control as assistive technology reaches it: listed once, at the first place drawing
// recorded it, in screen order (by zone, then as drawn).
struct SyntheticNode {
    ChatControl control;
    std::string id;
    orvo_ui::Rect rect;
    std::size_t region = 0; // index into the frame's hit regions
};

// What the rename input is editing (the input replaces that row's name).
struct RenameTarget {
    // JoinLink: the workspace title becomes a field for an invite link; Workspace
    // renames the current workspace there, NewWorkspace names one to create.
    enum class Kind { Channel, Category, JoinLink, Workspace, NewWorkspace } kind = Kind::Channel;
    std::string id;
    bool operator==(RenameTarget const&) const = default;
};

// A sideways drag of a channel row, from the press on it to the next release.
struct ChannelSwipe {
    std::string channel;
    orvo_ui::Point press;
    orvo_ui::Point current;
    bool operator==(ChannelSwipe const&) const = default;
};

// The control under `point`: regions pushed later are drawn above earlier ones, so they win.
std::optional<ChatControl> hit_test(std::span<HitRegion const> regions, orvo_ui::Point point);
std::optional<std::size_t> hit_index(std::span<HitRegion const> regions, orvo_ui::Point point);

} // namespace chat
