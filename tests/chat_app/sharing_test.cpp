#include "app/local_identity.h"
#include "app/sharing.h"

#include "crdt/document.h"
#include "doc/local_user.h"
#include "doc/read.h"
#include "doc/seed.h"
#include "doc/write.h"

#include <gtest/gtest.h>

#include <functional>

using namespace chat;

namespace {

// A start as the window makes it: the starter, then the person's presence and colour.
crdt::Document started(LocalIdentity const& me)
{
    crdt::Document doc;
    doc::seed_starter(doc, me.id, me.name, me.initials);
    doc::upsert_local_user(doc, {me.id, me.name, me.initials, 5, Presence::Idle});
    return doc;
}

crdt::ObjId record(crdt::Document& doc, char const* table, char const* id)
{
    return *doc::read_map(doc, *doc::read_map(doc, crdt::Document::root(), table), id);
}

} // namespace

// Joining another workspace may drop the local file only when nobody's work is in it.
TEST(JoinSetAside, OnlyAnUntouchedStarterCountsAsNothingToKeep)
{
    LocalIdentity me;
    me.id = "u_1234";
    me.name = "Ada Lovelace";
    me.initials = "AL";
    EXPECT_TRUE(holds_only_starter(crdt::Document(), me));
    EXPECT_TRUE(holds_only_starter(started(me), me));

    struct Case {
        char const* what;
        std::function<void(crdt::Document&)> change;
    };
    auto const root = crdt::Document::root();
    Case const cases[] = {
        {"workspace renamed", [](auto& d) { doc::put_string(d, record(d, "workspaces", "ws_home"), "name", "Team"); }},
        {"channel topic", [](auto& d) { doc::put_string(d, record(d, "channels", "c_general"), "topic", "plans"); }},
        {"channel archived", [](auto& d) { doc::put_boolean(d, record(d, "channels", "c_lounge"), "archived", true); }},
        {"category reordered", [](auto& d) { doc::put_integer(d, record(d, "categories", "cat_home_voice"), "order", 7); }},
        {"another person", [&](auto& d) { doc::upsert_local_user(d, {"u_other", "Bo", "BO", 1, Presence::Online}); }},
        {"a read marker", [&](auto& d) { doc::put_integer(d, doc::ensure_map(d, doc::ensure_map(d, root, "read"), me.id), "c_general", 1); }},
        {"a message", [&](auto& d) { doc::append_map(d, *doc::read_list(d, *doc::read_map(d, root, "messages"), "c_general"), "m"); }},
        {"in a call", [&](auto& d) { doc::ensure_map(d, *doc::read_map(d, *doc::read_map(d, root, "voice"), "c_lounge"), me.id); }},
        {"a new channel", [](auto& d) { doc::ensure_map(d, *doc::read_map(d, crdt::Document::root(), "channels"), "c_new"); }},
    };
    for (auto const& c : cases) {
        auto doc = started(me);
        c.change(doc);
        EXPECT_FALSE(holds_only_starter(doc, me)) << c.what;
    }

    LocalIdentity stranger = me;
    stranger.id = "u_5678";
    EXPECT_FALSE(holds_only_starter(started(me), stranger)) << "someone else's starter";
}
