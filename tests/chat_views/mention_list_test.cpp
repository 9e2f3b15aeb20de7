// Typing "@" in a composer offers people; the keys pick one without sending or closing more than the list.

#include "input_fixture.h"

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;
using orvo_ui::Key;

TEST(MentionList, ArrowsAndEnterOrTabInsertTheNameAndTheMentionIsSent)
{
    for (auto const pick : {Key::Enter, Key::Tab}) {
        SCOPED_TRACE(pick == Key::Enter ? "Enter" : "Tab");
        Driven d("");
        d.click("chat.composer");
        d.type("ping @");
        auto const& list = d.app->mention_suggestions;
        ASSERT_TRUE(list.open());
        EXPECT_EQ(d.count<control::MentionPick>(), list.matches.size()) << "each entry can be clicked";
        d.type("r");
        ASSERT_EQ(list.matches.size(), 1u);
        EXPECT_EQ(list.matches[0].id, "u_rune");
        d.key(Key::Backspace);
        ASSERT_GT(list.matches.size(), 2u) << "the list follows the word";

        d.key(Key::Down);
        d.key(Key::Down);
        d.key(Key::Up);
        auto const chosen = list.matches[1];
        auto const before = d.app->model.messages.size();
        d.key(pick);
        EXPECT_EQ(d.app->composer.text(), "ping @" + chosen.name + " ");
        EXPECT_FALSE(list.open());
        EXPECT_EQ(d.app->model.messages.size(), before) << "choosing sends nothing";

        d.type("ok");
        d.key(Key::Enter);
        auto const& sent = d.app->model.messages.back();
        ASSERT_EQ(sent.mentions.size(), 1u);
        EXPECT_EQ(sent.mentions[0].user, chosen.id);
        EXPECT_EQ(sent.mentions[0].start, 5u);
    }
}

TEST(MentionList, EscapeClosesOnlyTheListAndOnlyForThatWord)
{
    Driven d("thread-narrow");
    d.click("chat.thread-composer");
    d.type("@n");
    ASSERT_TRUE(d.app->mention_suggestions.open());
    d.key(Key::Escape);
    EXPECT_FALSE(d.app->mention_suggestions.open());
    EXPECT_EQ(d.app->open_thread, "m_concept") << "the thread stays open";
    d.type("e");
    EXPECT_FALSE(d.app->mention_suggestions.open()) << "the dismissed word stays quiet";
    d.type(" @l");
    EXPECT_TRUE(d.app->mention_suggestions.open()) << "a new @ asks again";
    d.click("chat.mention-pick:u_lise");
    EXPECT_EQ(d.app->thread_composer.text(), "@ne @Lise Moreau ");
}
