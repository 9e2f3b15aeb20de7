// Channels and categories: creation order, moves, reordering, deletion.

#include "doc/apply.h"
#include "doc/create.h"
#include "doc/drafts.h"
#include "doc/read.h"
#include "doc/refusals.h"
#include "doc/structure.h"
#include "doc_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace chat::doc {
namespace {

using namespace test;

struct Placed {
    std::string id;
    std::string category;
    std::uint32_t order;
    bool operator==(Placed const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Placed const& p)
{
    return out << p.id << "@" << p.category << ":" << p.order;
}

// The channels of a workspace (and one category, when given) in order.
std::vector<Placed> placed(crdt::Document const& doc, std::string_view workspace,
                           std::optional<std::string_view> category = std::nullopt)
{
    std::vector<Placed> out;
    for (auto const& p : channel_places(doc)) {
        if (p.workspace == workspace && (!category || p.category == *category))
            out.push_back({p.id, p.category, p.order});
    }
    return out;
}

action::CreateChannel text_channel(std::string ws, std::string category, std::string id)
{
    return action::CreateChannel{ws, category, id, id, ChannelKind::Text};
}

TEST(CreateChannel, TakesTheNextOrderOfItsWorkspaceAndCategory)
{
    crdt::Document doc;
    must_apply(doc, action::CreateCategory{"ws", "cat", "Cat"});
    must_apply(doc, action::CreateCategory{"other", "cat_o", "Other cat"});
    must_apply(doc, text_channel("ws", "cat", "c1"));
    must_apply(doc, text_channel("ws", "cat", "c2"));
    must_apply(doc, text_channel("ws", "", "c3"));
    must_apply(doc, text_channel("other", "cat_o", "c4"));
    EXPECT_EQ(placed(doc, "ws", "cat"), (std::vector<Placed>{{"c1", "cat", 0}, {"c2", "cat", 1}}));
    EXPECT_EQ(placed(doc, "ws", ""), (std::vector<Placed>{{"c3", "", 0}}));
    EXPECT_EQ(placed(doc, "other"), (std::vector<Placed>{{"c4", "cat_o", 0}}));
}

TEST(CreateChannel, WritesEveryFieldAndAVoiceChannelsCallMap)
{
    crdt::Document doc;
    must_apply(doc, action::CreateChannel{"ws", "cat", "c_v", "Lounge", ChannelKind::Voice});
    auto const channel = path(doc, {"channels", "c_v"});
    EXPECT_EQ(read_string(doc, channel, "workspace"), "ws");
    EXPECT_EQ(read_string(doc, channel, "category"), "cat");
    EXPECT_EQ(read_string(doc, channel, "name"), "Lounge");
    EXPECT_EQ(read_string(doc, channel, "topic"), "");
    EXPECT_EQ(read_string(doc, channel, "kind"), "voice");
    EXPECT_EQ(read_integer(doc, channel, "order"), 0);
    EXPECT_EQ(doc.length(path(doc, {"voice", "c_v"})), 0u);

    must_apply(doc, text_channel("ws", "cat", "c_t"));
    EXPECT_EQ(read_string(doc, path(doc, {"channels", "c_t"}), "kind"), "text");
    EXPECT_FALSE(has_key(doc, path(doc, {"voice"}), "c_t"));
}

TEST(CreateChannel, ComesWithItsEmptyMessageListSoFirstPostsMerge)
{
    crdt::Document doc;
    must_apply(doc, text_channel("ws", "", "c_new"));
    must_apply(doc, action::CreateChannel{"ws", "", "c_voice", "v", ChannelKind::Voice});
    EXPECT_EQ(doc.length(path(doc, {"messages", "c_new"})), 0u);
    EXPECT_EQ(doc.length(path(doc, {"messages", "c_voice"})), 0u);

    // Two people post the first message at once; both messages survive the merge.
    auto ada = doc.fork();
    auto bob = doc.fork();
    must_apply(ada, action::SendMessage{"c_new", "m_ada", "u_ada", 1, "first!"});
    must_apply(bob, action::SendMessage{"c_new", "m_bob", "u_bob", 1, "no, me"});
    ASSERT_TRUE(ada.merge(bob));
    auto ids = message_ids(ada, "c_new");
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"m_ada", "m_bob"}));
}

TEST(CreateStructure, AnIdInUseInAnyWorkspaceIsRefused)
{
    crdt::Document doc;
    must_apply(doc, text_channel("ws", "", "c_taken"));
    must_apply(doc, action::CreateCategory{"ws", "cat_taken", "Taken"});
    struct Row {
        char const* name;
        ChatAction create;
    };
    std::vector<Row> const rows{
        {"channel, same workspace", text_channel("ws", "", "c_taken")},
        {"channel, other workspace", action::CreateChannel{"other", "", "c_taken", "x", ChannelKind::Voice}},
        {"category, same workspace", action::CreateCategory{"ws", "cat_taken", "Again"}},
        {"category, other workspace", action::CreateCategory{"other", "cat_taken", "Mine"}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const heads = doc.heads();
        auto const applied = apply_chat_action(doc, row.create, me);
        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.error(), id_in_use);
        EXPECT_EQ(doc.heads(), heads);
    }
    EXPECT_EQ(read_string(doc, path(doc, {"channels", "c_taken"}), "workspace"), "ws");
    EXPECT_EQ(read_string(doc, path(doc, {"categories", "cat_taken"}), "name"), "Taken");
}

TEST(ChannelPlaces, AChannelWhoseCategoryIsGoneHasNone)
{
    crdt::Document doc;
    must_apply(doc, action::CreateCategory{"ws", "cat", "Cat"});
    must_apply(doc, action::CreateCategory{"other", "cat_elsewhere", "Elsewhere"});
    must_apply(doc, text_channel("ws", "", "c_plain"));
    must_apply(doc, text_channel("ws", "cat", "c_kept"));
    // Written directly, as a merge leaves them: a deleted category, another workspace's.
    create_channel(doc, "c_orphan", {"ws", "cat_deleted", "orphan", "", ChannelKind::Text, 7});
    create_channel(doc, "c_astray", {"ws", "cat_elsewhere", "astray", "", ChannelKind::Text, 3});
    EXPECT_EQ(placed(doc, "ws"),
              (std::vector<Placed>{{"c_kept", "cat", 0}, {"c_plain", "", 0}, {"c_astray", "", 3}, {"c_orphan", "", 7}}));
    // It moves among them, and a new uncategorised channel goes after it.
    must_apply(doc, action::ReorderChannel{"c_orphan", true});
    must_apply(doc, text_channel("ws", "", "c_last"));
    EXPECT_EQ(placed(doc, "ws", ""),
              (std::vector<Placed>{{"c_plain", "", 0}, {"c_orphan", "", 3}, {"c_astray", "", 7}, {"c_last", "", 8}}));
}

TEST(CreateChannel, ReplacesAChannelsTableOfTheWrongKind)
{
    crdt::Document doc;
    must(doc.put(root, "channels", str("not a map")));
    must_apply(doc, text_channel("ws", "", "c1"));
    EXPECT_EQ(placed(doc, "ws"), (std::vector<Placed>{{"c1", "", 0}}));
}

TEST(CreateChannel, OrdersWrapAsUnsigned32Bit)
{
    crdt::Document doc;
    create_channel(doc, "c_max", {"ws", "", "max", "", ChannelKind::Text, 0});
    must(doc.put(path(doc, {"channels", "c_max"}), "order", num(0xFFFFFFFFll)));
    must_apply(doc, text_channel("ws", "", "c_next"));
    EXPECT_EQ(read_integer(doc, path(doc, {"channels", "c_next"}), "order"), 0);
    // A negative stored order keeps its low 32 bits.
    must(doc.put(path(doc, {"channels", "c_max"}), "order", num(-2)));
    EXPECT_EQ(next_channel_order(doc, "ws", ""), 0xFFFFFFFFu);
}

TEST(CreateCategory, TakesTheNextOrderOfItsWorkspace)
{
    crdt::Document doc;
    must_apply(doc, action::CreateCategory{"ws", "cat_a", "A"});
    must_apply(doc, action::CreateCategory{"ws", "cat_b", "B"});
    must_apply(doc, action::CreateCategory{"other", "cat_c", "C"});
    EXPECT_EQ(read_integer(doc, path(doc, {"categories", "cat_a"}), "order"), 0);
    EXPECT_EQ(read_integer(doc, path(doc, {"categories", "cat_b"}), "order"), 1);
    EXPECT_EQ(read_integer(doc, path(doc, {"categories", "cat_c"}), "order"), 0);
    EXPECT_EQ(read_boolean(doc, path(doc, {"categories", "cat_b"}), "collapsed"), false);

    must_apply(doc, action::RenameCategory{"cat_b", "Bee"});
    must_apply(doc, action::SetCategoryCollapsed{"cat_b", true});
    EXPECT_EQ(read_string(doc, path(doc, {"categories", "cat_b"}), "name"), "Bee");
    EXPECT_EQ(read_boolean(doc, path(doc, {"categories", "cat_b"}), "collapsed"), true);
}

TEST(DeleteCategory, AppendsItsChannelsAfterTheUncategorisedOnes)
{
    crdt::Document doc;
    must_apply(doc, action::CreateCategory{"ws", "cat", "Cat"});
    for (auto id : {"u1", "u2"})
        must_apply(doc, text_channel("ws", "", id));
    for (auto id : {"k1", "k2", "k3"})
        must_apply(doc, text_channel("ws", "cat", id));
    must_apply(doc, action::ReorderChannel{"k3", true}); // k1, k3, k2
    must_apply(doc, text_channel("other", "", "x1"));

    must_apply(doc, action::DeleteCategory{"cat"});
    EXPECT_EQ(placed(doc, "ws"), (std::vector<Placed>{{"u1", "", 0}, {"u2", "", 1}, {"k1", "", 2}, {"k3", "", 3},
                                                      {"k2", "", 4}}));
    EXPECT_EQ(placed(doc, "other"), (std::vector<Placed>{{"x1", "", 0}}));
    EXPECT_FALSE(has_key(doc, path(doc, {"categories"}), "cat"));
}

TEST(ReorderChannel, SwapsWithTheNeighbourInDisplayOrder)
{
    crdt::Document doc;
    must_apply(doc, action::CreateCategory{"ws", "cat", "Cat"});
    must_apply(doc, action::CreateCategory{"ws", "other", "Other"});
    for (auto id : {"a", "b", "c"})
        must_apply(doc, text_channel("ws", "cat", id));
    must_apply(doc, text_channel("ws", "other", "z"));
    must_apply(doc, action::ReorderChannel{"c", true});
    EXPECT_EQ(placed(doc, "ws", "cat"), (std::vector<Placed>{{"a", "cat", 0}, {"c", "cat", 1}, {"b", "cat", 2}}));
    must_apply(doc, action::ReorderChannel{"a", false});
    EXPECT_EQ(placed(doc, "ws", "cat"), (std::vector<Placed>{{"c", "cat", 0}, {"a", "cat", 1}, {"b", "cat", 2}}));
    EXPECT_EQ(placed(doc, "ws", "other"), (std::vector<Placed>{{"z", "other", 0}}));
}

TEST(ReorderChannel, EqualOrdersAreRenumberedSoTheMoveHappens)
{
    struct Row {
        char const* name;
        std::vector<std::pair<char const*, std::uint32_t>> orders; // created in this order
        action::ReorderChannel move;
        std::vector<Placed> after;
    };
    std::vector<Row> const rows{
        {"all tied, last moves up", {{"a", 0}, {"b", 0}, {"c", 0}}, {"c", true},
         {{"a", "", 0}, {"c", "", 1}, {"b", "", 2}}},
        {"all tied, first moves down", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a", false},
         {{"b", "", 0}, {"a", "", 1}, {"c", "", 2}}},
        {"the pair tied between others", {{"a", 0}, {"b", 5}, {"c", 5}, {"d", 9}}, {"c", true},
         {{"a", "", 0}, {"c", "", 1}, {"b", "", 2}, {"d", "", 3}}},
        // Swapping 1 and 5 would leave "b" and "c" tied at 5, shown b before c.
        {"a tie beside the pair", {{"b", 5}, {"a", 5}, {"c", 1}}, {"a", true},
         {{"a", "", 0}, {"c", "", 1}, {"b", "", 2}}},
        {"no ties: the orders swap", {{"a", 0}, {"b", 5}, {"c", 9}}, {"c", true},
         {{"a", "", 0}, {"c", "", 5}, {"b", "", 9}}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        crdt::Document doc;
        for (auto const& [id, order] : row.orders)
            create_channel(doc, id, {"ws", "", id, "", ChannelKind::Text, order});
        must_apply(doc, row.move);
        EXPECT_EQ(placed(doc, "ws"), row.after);
    }
}

TEST(ChannelMembers, RenameArchiveAndDelete)
{
    crdt::Document doc;
    must_apply(doc, action::CreateChannel{"ws", "", "c_v", "v", ChannelKind::Voice});
    must_apply(doc, action::RenameChannel{"c_v", "Renamed"});
    must_apply(doc, action::ArchiveChannel{"c_v", true});
    auto const channel = path(doc, {"channels", "c_v"});
    EXPECT_EQ(read_string(doc, channel, "name"), "Renamed");
    EXPECT_EQ(read_boolean(doc, channel, "archived"), true);

    must_apply(doc, action::SendMessage{"c_v", "m1", "u", 1, "hi"});
    must_apply(doc, action::JoinCall{"c_v", "u"});
    must_apply(doc, action::MarkRead{"c_v", "u", 1});
    set_draft(doc, "c_v", "main draft");
    set_draft(doc, thread_draft_key("c_v", "m1"), "thread draft");

    must_apply(doc, action::DeleteChannel{"c_v"});
    for (auto table : {"channels", "messages", "voice", "drafts"})
        EXPECT_FALSE(has_key(doc, path(doc, {table}), "c_v")) << table;
    EXPECT_EQ(read_draft(doc, "c_v::t::m1"), "thread draft");
    EXPECT_EQ(read_integer(doc, path(doc, {"read", "u"}), "c_v"), 1);
}

} // namespace
} // namespace chat::doc
