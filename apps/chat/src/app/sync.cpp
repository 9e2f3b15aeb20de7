// The per-frame step: a call's departure and restore, seeding and presence, the
// one-time fix-up, the refresh of the model, selection and thread repair,
// automatic read marking and the call's upkeep.

#include "app/chat_app.h"

#include "app/attachment_flow.h"
#include "app/call_host.h"
#include "app/sharing.h"

#include "crdt/document.h"
#include "doc/attachment_fixup.h"
#include "doc/local_user.h"
#include "doc/private_state.h"
#include "doc/seed.h"
#include "media/call_continuity.h"
#include "model/unread.h"

#include <algorithm>

namespace chat {

void ChatApp::sync(crdt::Document& doc)
{
    AppCallHost host(*this, doc);
    media::apply_departure(call, host);
    media::apply_restore(call, host);
    media::poll_screen_request(call, host);
    auto* client = interactive ? orvo_ui::sync::active_client() : nullptr;
    // A joined document must arrive before anything is written: a seed of our
    // own would collide with the one it already holds.
    if (!(client && client->joining())) seed_and_presence(doc);
    if (!m_fixup_done) {
        doc::fix_attachment_refs(doc);
        doc::move_shared_drafts(doc, private_doc.document());
        m_fixup_done = true;
    }
    // Before the projection, so the model already lists the local user in the call.
    if (auto const start = std::exchange(scenario_call, std::nullopt)) {
        media::join_call(call, host, start->channel);
        call.local_call.expanded = start->expanded;
        call.local_call.sharing = start->sharing;
    }
    for (auto const& action : std::exchange(scenario_actions, {})) (void)dispatch_chat_action(doc, action);
    collect_attachment_answers(*this, doc);
    refresh(doc);
    bool reselected = repair_selection();
    repair_thread();
    if (reselected) refresh(doc);
    sharing.update(client, local_identity, model);
    mark_open_channel_read(doc);
    search.note_open(current_channel);
    // The call plays what it hears and keeps each sender's latest picture for the call views.
    if (!still_shot) media::maintain_call(call, host);
    call_overlay.participants = call.local_call.active ? host.participants(call.local_call.channel)
                                                       : std::vector<CallParticipant> {};
    remember_open_conversation();
    private_doc.save();
}

void ChatApp::remember_open_conversation()
{
    doc::write_open_conversation(private_doc.document(), {current_workspace, current_channel, open_thread});
}

void ChatApp::seed_and_presence(crdt::Document& doc)
{
    if (interactive) {
        if (!doc::is_seeded(doc)) doc::seed_starter(doc, local_identity.id, local_identity.name, local_identity.initials);
        doc::upsert_local_user(doc, doc::LocalUser{local_identity.id, local_identity.name, local_identity.initials,
                                                   local_identity.color_index, profile.status});
    } else if (starter_hint) {
        if (!doc::is_seeded(doc)) doc::seed_starter(doc, local_identity.id, local_identity.name, local_identity.initials);
    } else {
        if (!doc::is_seeded(doc)) doc::seed_demo(doc);
    }
}

void ChatApp::closing(crdt::Document& doc)
{
    // A screenshot application never wrote a presence to take back.
    if (!interactive) return;
    doc::upsert_local_user(doc, doc::LocalUser{local_identity.id, local_identity.name, local_identity.initials,
                                               local_identity.color_index, Presence::Offline});
}

void ChatApp::refresh(crdt::Document& doc)
{
    m_projection.refresh_structure(doc, model);

    // Rail repair.
    if (!model.workspace(rail_workspace) && !model.workspaces.empty())
        rail_workspace = model.workspace(current_workspace) ? current_workspace : model.workspaces.front().id;

    // Channel repair: the first text channel of the workspace that is not archived, by order.
    auto const* open = model.channel(current_channel);
    if (!open || open->workspace != current_workspace) {
        Channel const* first = nullptr;
        for (auto const& channel : model.channels) {
            if (channel.workspace != current_workspace || channel.kind != ChannelKind::Text || channel.archived) continue;
            if (!first || channel.order < first->order) first = &channel;
        }
        if (first) current_channel = first->id;
    }

    m_projection.refresh_content(doc, model, ProjectionInputs{current_workspace, current_channel, &local_identity});
    reload_composer_inputs(doc);
    drop_stale_composer_notice();
}

bool ChatApp::repair_selection()
{
    if (model.workspace(current_workspace) || model.workspaces.empty()) return false;
    current_workspace = model.workspaces.front().id;
    rail_workspace = current_workspace;
    current_channel.clear();
    return true;
}

void ChatApp::repair_thread()
{
    if (open_thread && !model.message(*open_thread)) {
        open_thread.reset();
        thread_composer_focused = false;
    }
}

void ChatApp::mark_open_channel_read(crdt::Document& doc)
{
    if (current_channel.empty() || !follow_latest || !model.channel(current_channel)) return;
    // The open channel's messages were just projected: count them there, not in the document.
    auto total = std::int64_t(std::count_if(model.messages.begin(), model.messages.end(),
                                            [](Message const& m) { return !m.parent || m.parent->empty(); }));
    if (total <= read_marker(doc, current_channel, local_identity.id)) return;
    (void)dispatch_chat_action(doc, action::MarkRead{current_channel, local_identity.id, total});
    model.unread[current_channel] = 0;
}

} // namespace chat
