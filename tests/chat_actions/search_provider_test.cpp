// What the chat puts into its search catalog and how its provider answers.

#include "actions/search_provider.h"
#include "actions/vocabulary/vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chat {
namespace {

using orvo_actions::door::ActionAddress;

Message message(std::string id, std::string channel, std::string author, std::string text, std::int64_t ts = 0)
{
    Message m;
    m.id = std::move(id);
    m.channel = std::move(channel);
    m.author = std::move(author);
    m.text = std::move(text);
    m.ts = ts;
    return m;
}

// A small model: one workspace, a text and a voice channel, two categories, people.
struct Lists {
    std::vector<Workspace> workspaces {{"ws_acme", "Acme", "AC", 0, 0}};
    std::vector<Channel> channels {
        {"c_gen", "ws_acme", "cat_main", "general", "  \n ", ChannelKind::Text, 0, false},
        {"c_dev", "ws_acme", "cat_main", "dev", "Builds and deploys", ChannelKind::Text, 1, false},
        {"c_lounge", "ws_acme", "", "Lounge", "", ChannelKind::Voice, 2, false},
    };
    std::vector<Category> categories {
        {"cat_main", "ws_acme", "Main", 0, false},
        {"cat_lost", "ws_gone", "Old stuff", 1, true},
    };
    std::vector<Person> people {
        {"u_ana", "Ana Lima", "AL", 0, Presence::Online, false},
        {"u_bot", "Builder", "BU", 1, Presence::Online, true},
    };
    std::vector<std::vector<Message>> messages {
        {message("m_1", "c_gen", "u_ana", "Hello team"), message("m_2", "c_gen", "u_zed", "ping from a stranger")},
        {message("m_3", "c_dev", "u_bot", "build green")},
        {},
    };

    ChatSearchProvider provider() const
    {
        std::vector<std::span<Message const>> spans(messages.begin(), messages.end());
        return ChatSearchProvider(SearchSources{workspaces, channels, categories, spans, people});
    }
};

std::optional<SearchResult> entry(ChatSearchProvider const& p, std::string const& key)
{
    return p.catalog().result(key);
}

TEST(ChatSearchEntries, ConversationsCategoriesPeopleAndWorkspaces)
{
    auto p = Lists().provider();
    struct Case {
        std::string key, title, group, detail;
        std::uint8_t code;
    };
    std::vector<Case> const cases = {
        {"chat.workspace:ws_acme", "Acme", "Workspaces", "Workspace", 0xFF},
        {"chat.channel:c_gen", "#general", "Conversations", "Acme", 83},
        {"chat.channel:c_dev", "#dev", "Conversations", "Acme · Builds and deploys", 83},
        {"chat.channel:c_lounge", "🔊Lounge", "Conversations", "Acme", 83},
        {"chat.category:cat_main", "Main", "Categories", "Acme · expanded", 0xFF},
        {"chat.category:cat_lost", "Old stuff", "Categories", "Workspace · collapsed", 0xFF},
        {"chat.person:u_ana", "Ana Lima", "People", "Person", 0xFF},
        {"chat.person:u_bot", "Builder", "People", "Agent", 0xFF},
    };
    for (auto const& c : cases) {
        auto r = entry(p, c.key);
        ASSERT_TRUE(r) << c.key;
        EXPECT_EQ(r->title, c.title) << c.key;
        EXPECT_EQ(r->group, c.group) << c.key;
        EXPECT_EQ(r->detail, c.detail) << c.key;
        EXPECT_EQ(r->code, c.code) << c.key;
        EXPECT_EQ(r->target, SearchResult::action_target(ActionAddress{c.key, "open"})) << c.key;
        EXPECT_FALSE(r->subtitle);
        EXPECT_EQ(r->score, 0u);
    }
    // Insertion order gives the document numbers: workspaces, channels, categories, messages, people.
    EXPECT_EQ(p.catalog().document_number("chat.workspace:ws_acme"), 0u);
    EXPECT_EQ(p.catalog().document_number("chat.channel:c_lounge"), 3u);
    EXPECT_EQ(p.catalog().document_number("chat.message:m_1"), 6u);
    EXPECT_EQ(p.catalog().document_number("chat.person:u_bot"), 10u);
}

TEST(ChatSearchEntries, MessageTitlesAndDetails)
{
    Lists lists;
    std::string long_text;
    for (int i = 0; i < 200; ++i) long_text += i % 2 ? "é" : "a";
    Message with_file = message("m_file", "c_dev", "u_ana", "  ");
    with_file.attachment = Attachment(FileAttachment{"report.pdf", "blob", 10});
    lists.messages[1] = {with_file, message("m_bare", "c_dev", "u_ana", ""), message("m_long", "c_dev", "u_ana", long_text),
                         message("m_orphan", "c_nowhere", "u_ana", "lost")};
    auto p = lists.provider();

    EXPECT_EQ(entry(p, "chat.message:m_file")->title, "report.pdf");
    EXPECT_EQ(entry(p, "chat.message:m_bare")->title, "Attachment");
    auto long_title = entry(p, "chat.message:m_long")->title;
    EXPECT_EQ(long_title, long_text.substr(0, 48 + 48 * 2)) << "96 characters, not bytes";
    EXPECT_EQ(entry(p, "chat.message:m_1")->detail, "Ana Lima · #general · Acme");
    // An author who is not among the people: the id stands in, and is searchable.
    EXPECT_EQ(entry(p, "chat.message:m_2")->detail, "u_zed · #general · Acme");
    auto found = p.search("u_zed");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].title, "ping from a stranger");
    // A message whose channel is not copied gets no entry.
    EXPECT_FALSE(entry(p, "chat.message:m_orphan"));
    // The attachment's name is indexed.
    EXPECT_EQ(p.search("report").at(0).title, "report.pdf");
}

TEST(ChatSearchEntries, DuplicateMessageIdKeepsLaterMessageUnderEarlierNumber)
{
    Lists lists;
    lists.messages[1] = {message("m_dup", "c_dev", "u_ana", "first version"), message("m_x", "c_dev", "u_ana", "x"),
                         message("m_dup", "c_dev", "u_ana", "second version")};
    auto p = lists.provider();
    EXPECT_EQ(entry(p, "chat.message:m_dup")->title, "second version");
    auto numbers = p.catalog().document_number("chat.message:m_dup");
    EXPECT_LT(*numbers, *p.catalog().document_number("chat.message:m_x"));
    EXPECT_TRUE(p.search("first").empty());
}

TEST(ChatSearchResolve, OnlyOpenOfKnownThingsResolves)
{
    Lists lists;
    lists.messages[1].push_back(message("m_reply", "c_dev", "u_ana", "a reply"));
    lists.messages[1].back().parent = "m_3";
    auto p = lists.provider();
    struct Case {
        ActionAddress address;
        std::optional<std::string> label; // nothing: no resource
        std::optional<ChatOperation> operation;
    };
    std::vector<Case> const cases = {
        {{"chat.workspace:ws_acme", "open"}, "Acme", operation::OpenWorkspace{"ws_acme"}},
        {{"chat.channel:c_dev", "open"}, "# dev", operation::OpenChannel{"ws_acme", "c_dev"}},
        {{"chat.channel:c_lounge", "open"}, "🔊 Lounge", operation::OpenChannel{"ws_acme", "c_lounge"}},
        {{"chat.category:cat_main", "open"}, "Main", operation::OpenCategory{"ws_acme", "cat_main"}},
        {{"chat.person:u_ana", "open"}, "Ana Lima", operation::OpenPerson{"u_ana"}},
        {{"chat.message:m_reply", "open"}, "a reply", operation::RevealMessage{"ws_acme", "c_dev", "m_reply", "m_3"}},
        {{"chat.message:m_1", "open"}, "Hello team", operation::RevealMessage{"ws_acme", "c_gen", "m_1", std::nullopt}},
        {{"chat.channel:c_dev", "post"}, std::nullopt, std::nullopt},
        {{"chat.call:c_lounge", "open"}, std::nullopt, std::nullopt},
        {{"chat.channel:c_missing", "open"}, std::nullopt, std::nullopt},
        // Its channel's workspace is not among the copies.
        {{"chat.category:cat_lost", "edit"}, std::nullopt, std::nullopt},
    };
    for (auto const& c : cases) {
        auto resource = p.resolve(c.address);
        ASSERT_EQ(resource.has_value(), c.label.has_value()) << c.address.encode();
        if (!resource) continue;
        EXPECT_EQ(resource->address, c.address.resource);
        EXPECT_EQ(resource->label, *c.label);
        ASSERT_EQ(resource->actions.size(), 1u);
        auto encoded = resource->actions[0].encode();
        ASSERT_TRUE(encoded);
        EXPECT_EQ(encoded->kind, "chat.operation");
        EXPECT_EQ(encoded->operation_type, orvo_actions::action::OperationType::View);
        EXPECT_EQ(decode_chat_operation(encoded->payload).value(), *c.operation) << c.address.encode();
    }
}

TEST(ChatSearchProviderOps, LimitsAndAnswers)
{
    Lists lists;
    for (int i = 0; i < 300; ++i) lists.messages[0].push_back(message("m_n" + std::to_string(i), "c_gen", "u_ana", "note " + std::to_string(i), i));
    auto p = lists.provider();
    EXPECT_EQ(p.name(), "Chat");
    EXPECT_FALSE(p.notice());
    EXPECT_EQ(p.statistics(), p.catalog().stats().entries);
    EXPECT_EQ(p.search_with_limit("note", 1000).size(), 256u);
    EXPECT_EQ(p.search_with_limit("note", 3).size(), 3u);
    EXPECT_EQ(p.search("note").size(), 256u);
    auto page = p.page("note", 0, 256, 100);
    ASSERT_TRUE(page.next);
    EXPECT_TRUE(p.cursor_is_current(*page.next));
    EXPECT_EQ(page.results[0].title, "note 299") << "newest first";
    EXPECT_EQ(p.search("from:ana in:general note 12").at(0).title, "note 12");
}

TEST(ChatSearchProviderOps, SuggestionsAreConversationsInTheGivenOrder)
{
    auto p = Lists().provider();
    p.suggest_conversations({"c_dev", "c_gen"});
    auto suggested = p.search("");
    ASSERT_EQ(suggested.size(), 2u);
    EXPECT_EQ(suggested[0].title, "#dev");
    EXPECT_EQ(suggested[1].title, "#general");
}

} // namespace
} // namespace chat
