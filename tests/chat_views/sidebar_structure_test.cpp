// Where the workspace sidebar puts channels whose category went away.

#include "input_fixture.h"

#include "doc/create.h"

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;

TEST(SidebarStructure, AChannelWhoseCategoryIsGoneShowsWithTheUncategorisedOnes)
{
    Driven d("");
    // As a merge leaves it: one person deleted the category, another put a channel in it.
    doc::create_channel(d.doc(), "c_orphan", {"ws_acme", "cat_deleted", "orphan", "", ChannelKind::Text, 0});
    doc::create_channel(d.doc(), "c_astray", {"ws_acme", "cat_orvo_eng", "astray", "", ChannelKind::Text, 0});
    d.redraw();
    auto const ids = d.ids();
    auto const position = [&](std::string_view id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    auto const first_category = std::find_if(ids.begin(), ids.end(),
                                             [](auto const& id) { return id.starts_with("chat.category-toggle:"); });
    ASSERT_NE(first_category, ids.end());
    for (auto id : {"chat.channel:c_orphan", "chat.channel:c_astray"}) {
        ASSERT_TRUE(d.has(id)) << id;
        EXPECT_LT(position(id), first_category - ids.begin()) << id << " is listed before the categories";
    }
}
