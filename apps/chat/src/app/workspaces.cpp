// Making a workspace and moving between the workspaces on the rail.

#include "app/chat_app.h"

#include "crdt/document.h"
#include "doc/ids.h"

#include <algorithm>

namespace chat {

namespace {

constexpr std::size_t palette_size = 8;

} // namespace

base::Result<void> ChatApp::create_workspace(crdt::Document& doc, std::string const& name)
{
    // A new workspace goes last on the rail and takes the next palette colour.
    std::uint32_t order = 0;
    for (auto const& ws : model.workspaces) order = std::max(order, ws.order + 1);
    auto const id = doc::new_id("ws_");
    auto const color = static_cast<std::int64_t>(model.workspaces.size() % palette_size);
    if (auto created = dispatch_chat_action(doc, action::CreateWorkspace {id, name, initials_for(name), color, order});
        !created)
        return created;
    // Laid out like the starter workspace: a text channel and a voice room.
    auto const text_category = doc::new_id("cat_");
    auto const voice_category = doc::new_id("cat_");
    auto const general = doc::new_id("c_");
    for (ChatAction const& step : std::initializer_list<ChatAction> {
             action::CreateCategory {id, text_category, "Channels"},
             action::CreateCategory {id, voice_category, "Voice"},
             action::CreateChannel {id, text_category, general, "general", ChannelKind::Text},
             action::CreateChannel {id, voice_category, doc::new_id("c_"), "Lounge", ChannelKind::Voice},
         })
        if (auto made = dispatch_chat_action(doc, step); !made) return made;
    refresh(doc);
    switch_workspace(id);
    current_channel = general;
    refresh(doc);
    refresh_composer(doc);
    return {};
}

void ChatApp::switch_workspace(std::string const& id)
{
    open_conversation(id, "");
    rail_workspace = id;
}

} // namespace chat
