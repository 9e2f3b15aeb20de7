// Every document change goes through the action framework's executor; every
// navigation comes back through the operation handler.

#include "app/chat_app.h"

#include "app/action_handler.h"
#include "app/attachment_flow.h"
#include "actions/description.h"
#include "actions/vocabulary/vocabulary.h"
#include "crdt/document.h"
#include "model/messages.h"
#include "model/structure.h"
#include "actions/executor.h"

#include <spdlog/spdlog.h>

namespace chat {

// Runs a chat action through the executor and, on success, records what is needed to undo it,
// shows a deletion notice, reports to the bound dispatcher and marks a redraw. The action is
// described and encoded first, then sent as an Ordinary typed action of `chat_action_kind` and
// handled by `ChatActionHandler`.
base::Result<void> ChatApp::dispatch_chat_action(crdt::Document& doc, ChatAction const& action)
{
    auto description = describe_chat_action(action);
    auto encoded = encode_chat_action(action);
    orvo_actions::action::EncodedAction typed{std::string(chat_action_kind), encoded.json,
                                              orvo_actions::action::OperationType::Ordinary};
    // The before heads come from the bound-dispatch token when there is one, else from the
    // document. They are compared with the after heads to tell whether the action changed
    // anything.
    auto token = orvo_ui::bound_dispatch::typed_action_before(doc);
    auto before = token ? token->heads : doc.heads();
    auto version = orvo_ui::bound_dispatch::version_stamp(doc, before);
    auto context = description.to_context(version);

    // What would put the change back is read before it happens.
    std::optional<UndoEntry> undo_entry;
    std::optional<std::string> deletion;
    // While undo is replaying, no entry is captured, so putting a change back does not push a new
    // undo entry of its own.
    if (!undo.replaying) {
        undo_entry = undo_entry_for(doc, action);
        // The deletion text is looked up only for actions that have an undo entry.
        if (undo_entry) deletion = deletion_text(doc, action);
    }

    ChatActionHandler handler(action, local_identity.acting());
    auto result = orvo_actions::executor::dispatch_by_with_context(typed, handler, m_action_transport, doc, context);
    if (!result) {
        // A refusal from the handler is an expected outcome: it is logged at info level and its
        // message is returned in place of the executor's error. Any other failure is logged as an
        // error and the executor's error is passed on.
        if (handler.refusal()) {
            spdlog::info("action dispatch failed: {}", result.error());
            return base::error(*handler.refusal());
        }
        spdlog::error("action dispatch failed: {}", result.error());
        return std::move(result).take_error();
    }
    // The outbox is emptied and its contents are not used.
    m_action_transport.take_outbox(); // the framework shares the document itself
    auto const after = doc.heads();
    // An action that left the heads unchanged adds nothing to the undo history and shows no
    // notice. A deletion notice lasts until now plus `deletion_notice_time`.
    if (undo_entry && after != before) {
        remember(undo, std::move(*undo_entry));
        if (deletion) undo.notice = DeletionNotice {*deletion, std::chrono::steady_clock::now() + deletion_notice_time};
    }
    if (token) orvo_ui::bound_dispatch::report_typed_action(doc, *token, after);
    // The first dispatch keeps its before heads until the report is taken; later ones only replace
    // the description. If A and then B are dispatched before a take, the report holds A's before
    // heads and B's description.
    if (!pending_report) pending_report = orvo_ui::bound_dispatch::PendingReport{before, description};
    else pending_report->description = description;
    needs_redraw = true;
    return {};
}

// Hands over the pending report and clears it, so a second call with no dispatch in between
// returns nullopt.
std::optional<orvo_ui::bound_dispatch::PendingReport> ChatApp::take_pending_report()
{
    return std::exchange(pending_report, std::nullopt);
}

// Accepts only `chat_operation_kind`. An attachment import is the one operation that must be an
// Effect. The other operations are left unhandled when Ordinary, fail when Effect, and otherwise
// navigate.
OperationAnswer ChatApp::handle_operation(orvo_actions::action::OperationType type, std::string_view kind,
                                          std::string_view payload, crdt::Document& doc)
{
    using orvo_actions::action::OperationType;
    if (kind != chat_operation_kind) return OperationAnswer::not_handled();
    auto decoded = decode_chat_operation(payload);
    if (!decoded) return OperationAnswer::fail(decoded.error());
    if (auto const* import = std::get_if<operation::ImportAttachment>(&*decoded)) {
        if (type != OperationType::Effect) return OperationAnswer::fail("attachment import requires an Effect operation");
        if (import->path.empty()) return OperationAnswer::fail("attachment path is empty");
        if (!model.channel(import->channel)) return OperationAnswer::fail("conversation no longer exists");
        // The operation may come from any tool; only the shared directory is offered to it.
        auto const dir = attach_dir();
        // Yields nothing for a path that resolves outside the directory, and that case fails the
        // import.
        auto const path = path_in_attach_dir(dir, import->path);
        if (!path) return OperationAnswer::fail("attachment path is outside the attachment directory");
        if (!start_import(*this, import->channel, path->string(), dir))
            return OperationAnswer::fail("attachment import was not accepted");
        return OperationAnswer::handled();
    }
    if (type == OperationType::Ordinary) return OperationAnswer::not_handled();
    if (type == OperationType::Effect) return OperationAnswer::fail("Chat navigation requires a View operation");
    // The redraw is requested before the operation runs, so it is requested even when the
    // operation then fails.
    needs_redraw = true;
    return std::visit(
        [&](auto const& op) -> OperationAnswer {
            using Op = std::decay_t<decltype(op)>;
            // Only RevealMessage needs the document, to confirm the message is still in the
            // channel. Imports were answered above; their branch exists so that every member of
            // the variant has one.
            if constexpr (std::is_same_v<Op, operation::RevealMessage>) return carry_out(op, doc);
            else if constexpr (std::is_same_v<Op, operation::ImportAttachment>) return OperationAnswer::not_handled();
            else return carry_out(op);
        },
        *decoded);
}

// Resets the per-conversation view: closes the inbox and the thread, clears the highlight and the
// selected person, and scrolls to the top while following the latest message. An empty channel
// opens the workspace with no channel.
void ChatApp::open_conversation(std::string workspace, std::string channel)
{
    current_workspace = std::move(workspace);
    current_channel = std::move(channel);
    inbox_open = false;
    open_thread.reset();
    highlighted_message.reset();
    selected_person.reset();
    pending_jump_to_latest = false;
    thread_composer_focused = false;
    follow_latest = true;
    timeline_scroll = 0;
    previous_content_height = 0;
}

OperationAnswer ChatApp::carry_out(operation::OpenWorkspace const& op)
{
    if (!model.workspace(op.workspace)) return OperationAnswer::fail("workspace no longer exists");
    open_conversation(op.workspace, "");
    return OperationAnswer::handled();
}

OperationAnswer ChatApp::carry_out(operation::OpenChannel const& op)
{
    auto const* channel = model.channel(op.channel);
    // A channel that exists under a different workspace fails just like a missing one.
    if (!channel || channel->workspace != op.workspace) return OperationAnswer::fail("conversation no longer exists");
    open_conversation(op.workspace, op.channel);
    return OperationAnswer::handled();
}

OperationAnswer ChatApp::carry_out(operation::OpenCategory const& op)
{
    auto category = std::find_if(model.categories.begin(), model.categories.end(),
                                 [&](auto const& c) { return c.id == op.category && c.workspace == op.workspace; });
    if (category == model.categories.end()) return OperationAnswer::fail("category no longer exists");
    // Opens the first channel, in `model.channels` order, whose category matches. If the category
    // has no channels, the workspace opens with no channel.
    auto first = std::find_if(model.channels.begin(), model.channels.end(),
                              [&](auto const& c) { return c.category == op.category; });
    open_conversation(category->workspace, first == model.channels.end() ? "" : first->id);
    return OperationAnswer::handled();
}

OperationAnswer ChatApp::carry_out(operation::RevealMessage const& op, crdt::Document& doc)
{
    auto const* channel = model.channel(op.channel);
    if (!channel || channel->workspace != op.workspace) return OperationAnswer::fail("conversation no longer exists");
    auto messages = channel_messages(doc, op.channel);
    if (std::none_of(messages.begin(), messages.end(), [&](auto const& m) { return m.id == op.message; }))
        return OperationAnswer::fail("message no longer exists");
    current_workspace = op.workspace;
    current_channel = op.channel;
    inbox_open = false;
    open_thread = op.parent;
    highlighted_message = op.message;
    pending_jump_to_latest = true;
    selected_person.reset();
    previous_content_height = 0;
    // Unlike `open_conversation`, this keeps the scroll offset and stops following the latest
    // message, so the pending jump can bring the highlighted message into view.
    follow_latest = false;
    thread_composer_focused = open_thread.has_value();
    if (open_thread) right_flap.override_ = FlapOverride::Open;
    return OperationAnswer::handled();
}

OperationAnswer ChatApp::carry_out(operation::OpenPerson const& op)
{
    if (!find_person(model.people, op.user)) return OperationAnswer::fail("person no longer exists");
    // Picks the first channel, in `model.channels` order, in which the person wrote, reacted or
    // was mentioned. If there is none, the current workspace and channel stay as they are.
    for (auto const& channel : model.channels) {
        bool took_part = false;
        for (auto const& list : model.all_messages) {
            took_part = took_part || std::any_of(list.begin(), list.end(), [&](Message const& m) {
                if (m.channel != channel.id) return false;
                if (m.author == op.user) return true;
                for (auto const& group : m.reactions)
                    if (std::find(group.users.begin(), group.users.end(), op.user) != group.users.end()) return true;
                return std::any_of(m.mentions.begin(), m.mentions.end(), [&](auto const& x) { return x.user == op.user; });
            });
        }
        if (took_part) {
            current_workspace = channel.workspace;
            current_channel = channel.id;
            break;
        }
    }
    inbox_open = false;
    open_thread.reset();
    highlighted_message.reset();
    selected_person = op.user;
    thread_composer_focused = false;
    // The right flap is forced open so that the selected person is shown even when no channel
    // matched.
    right_flap.override_ = FlapOverride::Open;
    return OperationAnswer::handled();
}

} // namespace chat
