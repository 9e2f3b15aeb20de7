// Which "@" word the caret ends, who is offered for it, and how the chosen name goes in.

#include "app/mention_suggestions.h"

#include <gtest/gtest.h>

using namespace chat;

namespace {

Person person(std::string id, std::string name, bool agent = false)
{
    Person p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.is_agent = agent;
    return p;
}

} // namespace

TEST(MentionSuggestions, TheWordAtTheCaret)
{
    struct Case {
        std::string_view text;
        std::size_t caret;
        std::optional<MentionQuery> query;
    };
    Case const cases[] = {
        {"@", 1, MentionQuery {0, ""}},
        {"hi @ne", 6, MentionQuery {3, "ne"}},
        {"hi @nell y", 10, MentionQuery {3, "nell y"}}, // names have spaces
        {"hi @ne and more", 6, MentionQuery {3, "ne"}}, // only up to the caret
        {"mail@example", 12, std::nullopt},              // not after white space
        {"hi @ ne", 7, std::nullopt},                    // a name never starts with a space
        {"@ne\nxt", 6, std::nullopt},                   // a line break ends the word
        {"no at sign", 10, std::nullopt},
        {"hi @ne", 2, std::nullopt}, // the caret before the "@"
    };
    for (auto const& c : cases) EXPECT_EQ(mention_query(c.text, c.caret), c.query) << c.text << " @" << c.caret;
}

TEST(MentionSuggestions, WorkspacePeopleComeFirstThenEveryoneElseByName)
{
    std::vector<Person> const workspace {person("u_ned", "Ned"), person("u_me", "You"), person("u_bot", "Nexus", true)};
    std::vector<Person> const everyone {person("u_nell", "Nell Yates"), person("u_ned", "Ned"), person("u_anna", "Anna")};
    auto ids = [](std::vector<MentionCandidate> const& matches) {
        std::vector<std::string> out;
        for (auto const& m : matches) out.push_back(m.id + (m.is_agent ? "*" : ""));
        return out;
    };
    EXPECT_EQ(ids(mention_matches("ne", workspace, everyone)), (std::vector<std::string> {"u_ned", "u_bot*", "u_nell"}));
    EXPECT_EQ(ids(mention_matches("NELL Y", workspace, everyone)), (std::vector<std::string> {"u_nell"}));
    EXPECT_EQ(ids(mention_matches("", workspace, everyone, 2)), (std::vector<std::string> {"u_ned", "u_bot*"}));
    EXPECT_TRUE(mention_matches("zz", workspace, everyone).empty());
}

TEST(MentionSuggestions, TheChosenNameReplacesTheWordAndASpaceFollows)
{
    struct Case {
        std::string_view text;
        std::size_t caret;
        std::string_view expected;
        std::size_t caret_after;
    };
    Case const cases[] = {
        {"hi @ne", 6, "hi @Nell Yates ", 15},
        {"hi @ne there", 6, "hi @Nell Yates there", 15}, // the space already there is reused
        {"@", 1, "@Nell Yates ", 12},
    };
    for (auto const& c : cases) {
        auto const query = mention_query(c.text, c.caret);
        ASSERT_TRUE(query) << c.text;
        auto const inserted = insert_mention(c.text, *query, c.caret, "Nell Yates");
        EXPECT_EQ(inserted.text, c.expected);
        EXPECT_EQ(inserted.caret, c.caret_after);
    }
}
