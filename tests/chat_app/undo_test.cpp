// Ctrl+Z puts back what the local person's last change did, as chat actions; Ctrl+Shift+Z makes it again.

#include "fixture.h"

#include "doc/structure.h"
#include "model/messages.h"
#include "model/structure.h"

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;
using orvo_ui::Key;

namespace {

struct Demo {
    crdt::Document doc;
    ChatApp app;
    Demo() { app.sync(doc); }

    void key(char32_t c, bool shift = false)
    {
        app.handle_event(orvo_ui::KeyDown {Key::Character, c, {.shift = shift, .ctrl = true}}, doc);
        app.sync(doc); // as the next frame would
    }
};

// Everything a change could touch. An edit that is put back is itself an edit, so
// the edited flag and the history are compared by the cases that care; a reaction
// put back joins its group last, so who reacted is compared as a set.
struct Snapshot {
    std::vector<Workspace> workspaces;
    std::vector<Channel> channels;
    std::vector<Category> categories;
    std::vector<Message> messages;
    bool operator==(Snapshot const&) const = default;
};

Snapshot snapshot(crdt::Document& doc)
{
    Snapshot s {list_workspaces(doc), list_channels(doc), list_categories(doc), {}};
    for (auto message : all_messages(doc, s.channels)) {
        message.edited = false;
        message.history.clear();
        for (auto& group : message.reactions) std::sort(group.users.begin(), group.users.end());
        s.messages.push_back(std::move(message));
    }
    return s;
}

} // namespace

TEST(Undo, EachKindOfChangeIsPutBackAndMadeAgain)
{
    struct Case {
        char const* what;
        ChatAction change;
    };
    Case const cases[] = {
        {"delete a message in the middle", action::DeleteMessage {"c_crit", "m_me1"}},
        {"add a reaction", action::AddReaction {"c_crit", "m_open", "🚀", "u_me"}},
        {"remove a reaction", action::RemoveReaction {"c_crit", "m_open", "🎉", "u_me"}},
        {"pin", action::PinMessage {"c_crit", "m_me2", true}},
        {"edit", action::EditMessage {"c_crit", "m_me2", "rewritten", 1782476000}},
        {"rename a channel", action::RenameChannel {"c_frontend", "web"}},
        {"archive", action::ArchiveChannel {"c_frontend", true}},
        {"rename a category", action::RenameCategory {"cat_acme_main", "Rooms"}},
        {"rename a workspace", action::RenameWorkspace {"ws_acme", "Acme Studio"}},
        {"delete a channel with its messages", action::DeleteChannel {"c_crit"}},
        {"delete a category with channels", action::DeleteCategory {"cat_acme_main"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Demo d;
        auto const before = snapshot(d.doc);
        ASSERT_TRUE(d.app.dispatch_chat_action(d.doc, c.change));
        auto const after = snapshot(d.doc);
        ASSERT_NE(after, before) << "the change changed something";
        d.key(U'z');
        EXPECT_EQ(snapshot(d.doc), before);
        d.key(U'z', true);
        EXPECT_EQ(snapshot(d.doc), after);
        d.key(U'z');
        EXPECT_EQ(snapshot(d.doc), before) << "and undone again";
    }
}

TEST(Undo, ARestoredMessageKeepsItsPlaceReactionsPinAndHistory)
{
    Demo d;
    ASSERT_TRUE(d.app.dispatch_chat_action(d.doc, action::EditMessage {"c_crit", "m_me1", "second take", 1782476000}));
    ASSERT_TRUE(d.app.dispatch_chat_action(d.doc, action::PinMessage {"c_crit", "m_me1", true}));
    auto const before = channel_messages(d.doc, "c_crit");
    ASSERT_TRUE(d.app.dispatch_chat_action(d.doc, action::DeleteMessage {"c_crit", "m_me1"}));
    ASSERT_TRUE(d.app.undo.notice);
    EXPECT_EQ(d.app.undo.notice->text, "Message deleted");
    d.key(U'z');
    EXPECT_EQ(channel_messages(d.doc, "c_crit"), before);
    EXPECT_FALSE(d.app.undo.notice) << "the notice goes once its undo is done";
}

TEST(Undo, OnlyTheLocalPersonsOwnChangesAreKeptAndANewChangeForgetsRedo)
{
    Demo d;
    // A peer's change arrives as a document change, not through this app's dispatch.
    ASSERT_TRUE(doc::apply_chat_action(d.doc, action::RenameChannel {"c_frontend", "peer-name"}, as_me));
    d.app.refresh(d.doc);
    d.key(U'z');
    EXPECT_EQ(d.app.model.channel("c_frontend")->name, "peer-name") << "nothing of this session to undo";

    ASSERT_TRUE(d.app.dispatch_chat_action(d.doc, action::RenameChannel {"c_frontend", "one"}));
    d.key(U'z');
    ASSERT_TRUE(d.app.dispatch_chat_action(d.doc, action::RenameChannel {"c_frontend", "two"}));
    d.key(U'z', true);
    EXPECT_EQ(d.app.model.channel("c_frontend")->name, "two") << "redo was forgotten";
    d.key(U'z');
    EXPECT_EQ(d.app.model.channel("c_frontend")->name, "peer-name");

    // A change that changes nothing leaves nothing to undo.
    ASSERT_TRUE(d.app.dispatch_chat_action(d.doc, action::PinMessage {"c_crit", "m_open", false}));
    EXPECT_TRUE(d.app.undo.done.empty());
}

TEST(Undo, TypingInTheComposerKeepsCtrlZForItself)
{
    Demo d;
    ASSERT_TRUE(d.app.dispatch_chat_action(d.doc, action::RenameChannel {"c_frontend", "renamed"}));
    d.app.composer.set_focused(true);
    d.app.handle_event(orvo_ui::TextInputEvent {"typed"}, d.doc);
    d.key(U'z');
    EXPECT_EQ(d.app.model.channel("c_frontend")->name, "renamed");
    EXPECT_EQ(d.app.composer.text(), "") << "the composer undid its typing";
    d.key(U'z');
    EXPECT_EQ(d.app.model.channel("c_frontend")->name, "frontend");
}
