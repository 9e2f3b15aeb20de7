#include "app/call_host.h"

#include "app/chat_app.h"
#include "model/participants.h"

namespace chat {

bool AppCallHost::permitted() { return m_app.permissions.check(); }

bool AppCallHost::dispatch(ChatAction const& action) { return m_app.dispatch_chat_action(m_doc, action).has_value(); }

std::string const& AppCallHost::local_person() const { return m_app.local_identity.id; }

std::vector<CallParticipant> AppCallHost::participants(std::string_view channel) const
{
    return list_participants(m_doc, channel);
}

std::string const& AppCallHost::current_workspace() const { return m_app.current_workspace; }

std::vector<Channel> AppCallHost::workspace_channels() const
{
    std::vector<Channel> channels;
    for (auto const& channel : m_app.model.channels)
        if (channel.workspace == m_app.current_workspace) channels.push_back(channel);
    return channels;
}

void AppCallHost::structure_changed() { m_app.needs_redraw = true; }

void AppCallHost::play_call_cue(bool joining)
{
    // Screenshots and tests stay silent.
    if (m_app.interactive) m_app.cue_player.play(joining);
}

orvo_ui::capture::ScreenCaptureAnswer AppCallHost::request_screen_capture()
{
    return orvo_ui::capture::request_screen_capture({.monitors = true, .windows = true, .remember = true});
}

} // namespace chat
