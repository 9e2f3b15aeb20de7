// The profile card: the display name and status the local person chooses,
// written to their user record by the shell and kept on this device.

#include "app/chat_app.h"

#include "actions/text.h"
#include "doc/private_state.h"
#include "doc/presence.h"

namespace chat {

void ChatApp::restore_profile()
{
    auto const chosen = doc::read_chosen_profile(private_doc.document());
    if (!text::trim_white_space(chosen.name).empty()) {
        local_identity.name = chosen.name;
        local_identity.initials = initials_for(chosen.name);
    }
    if (!chosen.status.empty()) profile.status = doc::presence_from_name(chosen.status);
}

void ChatApp::toggle_profile_card()
{
    profile.open = !profile.open;
    if (profile.open) profile.name_input.set_text(local_identity.name);
    update_focus();
}

void ChatApp::set_profile_status(Presence status)
{
    profile.status = status;
    remember_profile();
}

bool ChatApp::commit_profile_name()
{
    auto const name = std::string(text::trim_white_space(profile.name_input.text()));
    // Without a name the person would show as nobody: the old name stays.
    if (name.empty()) return false;
    local_identity.name = name;
    local_identity.initials = initials_for(name);
    remember_profile();
    return true;
}

void ChatApp::close_profile_card()
{
    profile.open = false;
    update_focus();
}

void ChatApp::remember_profile()
{
    doc::write_chosen_profile(private_doc.document(), {local_identity.name, std::string(doc::presence_name(profile.status))});
    needs_redraw = true;
}

} // namespace chat
