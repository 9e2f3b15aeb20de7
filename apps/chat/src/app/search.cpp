#include "app/search.h"

#include "app/chat_app.h"

#include <algorithm>
#include <limits>

namespace chat {

void ChatSearch::note_open(std::string const& channel)
{
    if (channel.empty() || (!recent_channels.empty() && recent_channels.front() == channel)) return;
    std::erase(recent_channels, channel);
    recent_channels.insert(recent_channels.begin(), channel);
    if (recent_channels.size() > recent_limit) recent_channels.resize(recent_limit);
}

std::vector<std::string> suggested_conversations(Model const& model, std::vector<std::string> const& recent)
{
    struct Unread {
        std::int64_t newest;
        std::size_t index;
    };
    std::vector<Unread> unread;
    for (std::size_t i = 0; i < model.channels.size(); ++i) {
        if (model.unread_count(model.channels[i].id) <= 0) continue;
        std::int64_t newest = std::numeric_limits<std::int64_t>::min();
        if (i < model.all_messages.size())
            for (auto const& m : model.all_messages[i]) newest = std::max(newest, m.ts);
        unread.push_back({newest, i});
    }
    std::stable_sort(unread.begin(), unread.end(), [](auto const& a, auto const& b) { return a.newest > b.newest; });
    std::vector<std::string> ids;
    for (auto const& u : unread) ids.push_back(model.channels[u.index].id);
    for (auto const& id : recent)
        if (model.channel(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
}

std::shared_ptr<ChatSearchProvider> search_provider_for(ChatSearch& search, Model const& model)
{
    auto const& kept = search.provider;
    bool const current = kept && search.provider_revision == model.content_revision
        && kept->workspaces() == model.workspaces && kept->channels() == model.channels
        && kept->categories() == model.categories && kept->people() == model.people;
    if (!current) {
        search.provider = std::make_shared<ChatSearchProvider>(
            SearchSources{model.workspaces, model.channels, model.categories, model.all_messages, model.people});
        search.provider_revision = model.content_revision;
    }
    return search.provider;
}

orvo_ui::search::provider::SearchProviders ChatApp::search_providers()
{
    auto provider = search_provider_for(search, model);
    provider->suggest_conversations(suggested_conversations(model, search.recent_channels));
    return {provider};
}

} // namespace chat
