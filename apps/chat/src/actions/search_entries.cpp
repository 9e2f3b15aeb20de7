// What the chat puts into its search catalog: one entry per workspace,
// conversation, category, message and person, in that order.

#include "actions/search_provider.h"

#include "actions/catalogue.h"
#include "actions/text.h"

#include <unordered_map>

namespace chat {

namespace {

using orvo_actions::door::ActionAddress;
using orvo_ui::search::provider::EntryTraits;

constexpr std::uint8_t no_code = SearchResult::unset_code;

std::string channel_prefix(Channel const& channel) { return channel.kind == ChannelKind::Voice ? "🔊" : "#"; }

SearchResult result_for(std::string const& key, std::string title, std::string group, std::string detail,
                        std::uint8_t code)
{
    SearchResult result;
    result.title = std::move(title);
    result.group = std::move(group);
    result.target = SearchResult::action_target(ActionAddress{key, "open"});
    result.detail = std::move(detail);
    result.code = code;
    return result;
}

// Lookups by id where the first record with the id counts.
template <typename Record>
std::unordered_map<std::string_view, Record const*> first_by_id(std::vector<Record> const& records)
{
    std::unordered_map<std::string_view, Record const*> by_id;
    by_id.reserve(records.size());
    for (auto const& record : records) by_id.try_emplace(record.id, &record);
    return by_id;
}

std::string message_title(SearchedMessage const& message)
{
    auto trimmed = text::trim_white_space(message.text);
    if (!trimmed.empty()) return std::string(text::first_characters(trimmed, ChatSearchProvider::title_characters));
    return message.attachment_name.empty() ? std::string("Attachment") : message.attachment_name;
}

} // namespace

void ChatSearchProvider::fill_catalog()
{
    using Pending = SearchCatalog::Pending;
    std::vector<Pending> entries;
    entries.reserve(m_workspaces.size() + m_channels.size() + m_categories.size() + m_messages.size() + m_people.size());
    auto add = [&](std::string_view kind, std::string const& id, std::string text, std::string title,
                   std::string group, std::string detail, std::uint8_t code, EntryTraits traits = {}) {
        auto key = orvo_actions::door::resource_address(kind, id);
        auto result = result_for(key, std::move(title), std::move(group), std::move(detail), code);
        entries.push_back({std::move(key), std::move(text), std::move(result), std::move(traits)});
    };

    auto workspaces = first_by_id(m_workspaces);
    auto workspace_name = [&](std::string const& id) -> std::string const& {
        static std::string const fallback = "Workspace";
        auto found = workspaces.find(id);
        return found == workspaces.end() ? fallback : found->second->name;
    };
    for (auto const& w : m_workspaces) add(resource_kind::workspace, w.id, w.name, w.name, "Workspaces", "Workspace", no_code);
    for (auto const& c : m_channels) {
        auto const& ws = workspace_name(c.workspace);
        auto detail = text::trim_white_space(c.topic).empty() ? ws : ws + " · " + c.topic;
        add(resource_kind::channel, c.id, c.name + " " + c.topic + " " + ws, channel_prefix(c) + c.name,
            "Conversations", std::move(detail), conversation_code);
    }
    for (auto const& c : m_categories) {
        auto const& ws = workspace_name(c.workspace);
        add(resource_kind::category, c.id, c.name + " " + ws, c.name, "Categories",
            ws + " · " + (c.collapsed ? "collapsed" : "expanded"), no_code);
    }
    auto channels = first_by_id(m_channels);
    auto people = first_by_id(m_people);
    for (auto const& m : m_messages) {
        auto channel = channels.find(m.channel);
        if (channel == channels.end()) continue;
        auto const& c = *channel->second;
        auto person = people.find(m.author);
        auto const& author = person == people.end() ? m.author : person->second->name;
        add(resource_kind::message, m.id, author + " " + m.text + " " + m.attachment_name, message_title(m), "Messages",
            author + " · " + channel_prefix(c) + c.name + " · " + workspace_name(c.workspace), conversation_code,
            EntryTraits{m.ts, {{"from", author}, {"in", c.name}}});
    }
    for (auto const& p : m_people)
        add(resource_kind::person, p.id, p.name + " " + p.id, p.name, "People", p.is_agent ? "Agent" : "Person", no_code);
    // Outcomes are not needed: every key here is its result's own address.
    (void)m_catalog.insert_all(std::move(entries));
}

} // namespace chat
