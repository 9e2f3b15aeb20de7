#pragma once

// The chat's answer to the framework's search: one provider, "Chat", built
// from the projected model. It keeps its own copies of the model's lists and
// a catalog with one entry per workspace, conversation, category, message and
// person, and answers every later request from those.

#include "model/records.h"
#include "ui/search/search_provider.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace chat {

using orvo_ui::search::provider::SearchCatalog;
using orvo_ui::search::provider::SearchCursor;
using orvo_ui::search::provider::SearchPage;
using orvo_ui::search::provider::SearchResult;

// What the provider keeps of a message: what its entry and its "open" action read.
struct SearchedMessage {
    std::string id;
    std::string channel;
    std::optional<std::string> parent;
    std::string author;
    std::int64_t ts = 0;
    std::string text;
    std::string attachment_name; // empty when the message has none
};

// The model's lists the provider is built from, in model order.
struct SearchSources {
    std::span<Workspace const> workspaces;
    std::span<Channel const> channels;
    std::span<Category const> categories;
    // Every channel's messages, channels in model order.
    std::span<std::span<Message const> const> messages;
    std::span<Person const> people;
};

class ChatSearchProvider final : public orvo_ui::search::provider::SearchProvider {
public:
    static constexpr std::size_t title_characters = 96;
    static constexpr std::size_t result_limit = 256;
    static constexpr std::uint8_t conversation_code = 83;

    explicit ChatSearchProvider(SearchSources const& sources);

    std::optional<std::string> notice() const override { return std::nullopt; }
    std::string name() const override { return "Chat"; }
    std::optional<std::uint64_t> statistics() const override;
    bool cursor_is_current(SearchCursor const& cursor) const override;
    std::vector<SearchResult> search(std::string_view query) const override;
    std::vector<SearchResult> search_with_limit(std::string_view query, std::size_t limit) const override;
    SearchPage page(std::string_view query, std::uint64_t offset, std::uint64_t window,
                    std::uint64_t page_size) const override;
    std::optional<orvo_actions::resource::Resource> resolve(orvo_actions::door::ActionAddress const& address) const override;

    // The empty query's answer: these conversations, in this order.
    void suggest_conversations(std::vector<std::string> const& channel_ids);

    SearchCatalog const& catalog() const { return m_catalog; }
    std::vector<Workspace> const& workspaces() const { return m_workspaces; }
    std::vector<Channel> const& channels() const { return m_channels; }
    std::vector<Category> const& categories() const { return m_categories; }
    std::vector<SearchedMessage> const& messages() const { return m_messages; }
    std::vector<Person> const& people() const { return m_people; }

private:
    void fill_catalog();

    std::vector<Category> m_categories;
    std::vector<Channel> m_channels;
    std::vector<Workspace> m_workspaces;
    std::vector<SearchedMessage> m_messages;
    std::vector<Person> m_people;
    SearchCatalog m_catalog {"Chat"};
};

} // namespace chat
