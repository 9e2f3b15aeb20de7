#include "actions/search_provider.h"

#include "actions/catalogue.h"
#include "actions/resource_actions.h"

#include <algorithm>

namespace chat {

namespace {

using orvo_actions::door::ActionAddress;
using orvo_actions::resource::Resource;

template <typename Record>
Record const* find_id(std::vector<Record> const& records, std::string_view id)
{
    auto found = std::find_if(records.begin(), records.end(), [&](Record const& r) { return r.id == id; });
    return found == records.end() ? nullptr : &*found;
}

SearchedMessage searched(Message const& message)
{
    return {message.id, message.channel, message.parent, message.author, message.ts, message.text,
            message.attachment ? attachment_name(*message.attachment) : std::string()};
}

// The resource with its one "open" action, when that action encodes.
std::optional<Resource> with_open(std::string address, std::string label, std::string action_label,
                                  ChatOperation const& operation)
{
    auto open_action = chat_operation_spec("open", std::move(action_label), operation);
    if (!open_action.encode()) return std::nullopt;
    return Resource(std::move(address), std::move(label)).with_action(std::move(open_action));
}

} // namespace

ChatSearchProvider::ChatSearchProvider(SearchSources const& sources)
    : m_categories(sources.categories.begin(), sources.categories.end()),
      m_channels(sources.channels.begin(), sources.channels.end()),
      m_workspaces(sources.workspaces.begin(), sources.workspaces.end()),
      m_people(sources.people.begin(), sources.people.end())
{
    std::size_t count = 0;
    for (auto const& list : sources.messages) count += list.size();
    m_messages.reserve(count);
    for (auto const& list : sources.messages)
        for (auto const& message : list) m_messages.push_back(searched(message));
    fill_catalog();
}

std::optional<std::uint64_t> ChatSearchProvider::statistics() const { return m_catalog.stats().entries; }

bool ChatSearchProvider::cursor_is_current(SearchCursor const& cursor) const
{
    return m_catalog.cursor_is_current(cursor);
}

std::vector<SearchResult> ChatSearchProvider::search(std::string_view query) const
{
    return search_with_limit(query, result_limit);
}

std::vector<SearchResult> ChatSearchProvider::search_with_limit(std::string_view query, std::size_t limit) const
{
    return page(query, 0, result_limit, std::min(limit, result_limit)).results;
}

SearchPage ChatSearchProvider::page(std::string_view query, std::uint64_t offset, std::uint64_t window,
                                    std::uint64_t page_size) const
{
    return m_catalog.query_page(query, offset, window, page_size);
}

void ChatSearchProvider::suggest_conversations(std::vector<std::string> const& channel_ids)
{
    std::vector<std::string> keys;
    keys.reserve(channel_ids.size());
    for (auto const& id : channel_ids) keys.push_back(orvo_actions::door::resource_address(resource_kind::channel, id));
    (void)m_catalog.set_suggestions(std::move(keys));
}

std::optional<Resource> ChatSearchProvider::resolve(ActionAddress const& address) const
{
    std::string_view const resource = address.resource;
    auto id_after = [&](std::string_view kind) -> std::optional<std::string_view> {
        std::string prefix = std::string(kind) + ":";
        if (!resource.starts_with(prefix)) return std::nullopt;
        return resource.substr(prefix.size());
    };
    // Only the entity's own "open" resolves.
    auto opens = [&](std::string_view kind, std::string_view id) {
        return address == ActionAddress{orvo_actions::door::resource_address(kind, id), "open"};
    };
    if (auto id = id_after(resource_kind::workspace)) {
        auto const* w = find_id(m_workspaces, *id);
        if (!w || !opens(resource_kind::workspace, w->id)) return std::nullopt;
        return with_open(address.resource, w->name, "Open workspace", operation::OpenWorkspace{w->id});
    }
    if (auto id = id_after(resource_kind::channel)) {
        auto const* c = find_id(m_channels, *id);
        if (!c || !opens(resource_kind::channel, c->id)) return std::nullopt;
        auto label = (c->kind == ChannelKind::Voice ? "🔊 " : "# ") + c->name;
        return with_open(address.resource, label, "Open conversation", operation::OpenChannel{c->workspace, c->id});
    }
    if (auto id = id_after(resource_kind::category)) {
        auto const* c = find_id(m_categories, *id);
        if (!c || !opens(resource_kind::category, c->id)) return std::nullopt;
        return with_open(address.resource, c->name, "Open category", operation::OpenCategory{c->workspace, c->id});
    }
    if (auto id = id_after(resource_kind::person)) {
        auto const* p = find_id(m_people, *id);
        if (!p || !opens(resource_kind::person, p->id)) return std::nullopt;
        return with_open(address.resource, p->name, "Open person", operation::OpenPerson{p->id});
    }
    if (auto id = id_after(resource_kind::message)) {
        auto const* m = find_id(m_messages, *id);
        auto const* c = m ? find_id(m_channels, m->channel) : nullptr;
        auto const* w = c ? find_id(m_workspaces, c->workspace) : nullptr;
        if (!w || !opens(resource_kind::message, m->id)) return std::nullopt;
        return with_open(address.resource, m->text, "Reveal message",
                         operation::RevealMessage{w->id, c->id, m->id, m->parent});
    }
    return std::nullopt;
}

} // namespace chat
