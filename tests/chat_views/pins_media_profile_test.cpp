// Pins you can see, attachments you can open, new channels that open, and the
// profile card behind the sidebar's footer.

#include "input_fixture.h"

#include "app/views/image_viewer.h"
#include "app/views/pin_list.h"
#include "doc/private_state.h"

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;
using orvo_ui::Key;

namespace {

void pin(Driven& d, std::string const& msg)
{
    ASSERT_TRUE(d.app->dispatch_chat_action(d.doc(), action::PinMessage {"c_crit", msg, true}));
    d.redraw();
}

} // namespace

TEST(Pins, ThePinListRevealsThePinnedMessageItLists)
{
    Driven d("");
    d.app->open_thread.reset();
    pin(d, "m_open");
    pin(d, "m_me1");
    d.click("chat.pin-list");
    ASSERT_TRUE(d.app->pin_list_open);
    EXPECT_TRUE(d.has("chat.pinned:m_open"));
    EXPECT_TRUE(d.has("chat.pinned:m_me1"));
    EXPECT_FALSE(d.has("chat.pinned:m_rune")) << "only pinned messages are listed";

    d.click("chat.pinned:m_open");
    EXPECT_FALSE(d.app->pin_list_open);
    EXPECT_EQ(d.app->highlighted_message, "m_open");
    EXPECT_FALSE(d.app->follow_latest) << "the conversation scrolls back to it";

    // Escape and a click outside close the list too.
    d.click("chat.pin-list");
    d.key(Key::Escape);
    EXPECT_FALSE(d.app->pin_list_open);
    d.click("chat.pin-list");
    d.click(orvo_ui::Point {400, 700});
    EXPECT_FALSE(d.app->pin_list_open);
}

TEST(Pins, AnEmptyListSaysSoAndAVoiceChannelHasNoPinButton)
{
    Driven d("");
    d.click("chat.pin-list");
    EXPECT_TRUE(d.app->pin_list_open);
    EXPECT_EQ(d.count<control::PinnedMessage>(), 0u);
    d.key(Key::Escape);
    d.app->current_channel = "c_huddle";
    d.redraw();
    EXPECT_FALSE(d.has("chat.pin-list"));
}

TEST(Attachments, AnImageOpensTheViewerAndFilesAndVideosOfferOpenAndSave)
{
    Driven d("");
    d.app->open_thread.reset();
    d.app->timeline_scroll = 10'000; // the top of the conversation, where the picture is
    d.app->follow_latest = false;
    d.redraw();
    ASSERT_TRUE(d.has("chat.view-image:m_concept"));
    d.click("chat.view-image:m_concept");
    ASSERT_EQ(d.app->image_viewer.msg, "m_concept");
    EXPECT_TRUE(d.has("chat.open-attachment:m_concept"));
    EXPECT_TRUE(d.has("chat.save-attachment:m_concept"));

    // The picture keeps the viewer; outside it, or Escape, closes it.
    d.click("chat.image-viewer");
    EXPECT_TRUE(d.app->image_viewer.msg);
    d.click(orvo_ui::Point {20, 780});
    EXPECT_FALSE(d.app->image_viewer.msg);
    d.click("chat.view-image:m_concept");
    d.key(Key::Escape);
    EXPECT_FALSE(d.app->image_viewer.msg);

    d.app->timeline_scroll = 0;
    d.app->follow_latest = true;
    d.redraw();
    for (auto id : {"m_tomas", "m_clip"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(d.has(std::string("chat.open-attachment:") + id));
        EXPECT_TRUE(d.has(std::string("chat.save-attachment:") + id));
    }
}

TEST(Attachments, TheViewerFitsThePictureInsideTheWindow)
{
    struct Case {
        double w, h;
        orvo_ui::Rect area, expected;
    };
    Case const cases[] = {
        {4000, 1000, {0, 0, 1000, 800}, {0, 275, 1000, 250}},
        {1000, 4000, {0, 0, 1000, 800}, {400, 0, 200, 800}},
        {320, 200, {0, 0, 1000, 800}, {340, 300, 320, 200}}, // never enlarged
        {0, 200, {0, 0, 1000, 800}, {500, 400, 0, 0}},
    };
    for (auto const& c : cases) EXPECT_EQ(views::fit_image(c.w, c.h, c.area), c.expected) << c.w << "x" << c.h;
}

TEST(NewChannels, ATextChannelOpensAndStartsRenamingAVoiceRoomOnlyRenames)
{
    Driven d("");
    d.click("chat.add-channel:ws_acme:cat_acme_main");
    ASSERT_TRUE(d.app->rename_target);
    auto const made = d.app->rename_target->id;
    EXPECT_EQ(d.app->current_channel, made);
    EXPECT_EQ(d.app->model.channel(made)->name, "new-channel");
    EXPECT_TRUE(d.has("chat.rename"));
    d.key(Key::Escape);

    d.app->open_context_menu(control::CategoryToggle {"cat_acme_main"}, {300, 300});
    d.app->context_menu.reset();
    d.app->carry_out_menu_item(d.doc(), MenuTargetKind::Category, "cat_acme_main", 5);
    d.redraw();
    ASSERT_TRUE(d.app->rename_target);
    EXPECT_EQ(d.app->model.channel(d.app->rename_target->id)->kind, ChannelKind::Voice);
    EXPECT_EQ(d.app->current_channel, made) << "a voice room is not joined unasked";
    d.key(Key::Escape);

    // A folded category unfolds, or the name to type would be nowhere to see.
    ASSERT_TRUE(d.app->dispatch_chat_action(d.doc(), action::SetCategoryCollapsed {"cat_acme_main", true}));
    d.redraw();
    d.click("chat.add-channel:ws_acme:cat_acme_main");
    ASSERT_TRUE(d.app->rename_target);
    EXPECT_TRUE(d.has("chat.rename"));
    auto const& categories = d.app->model.categories;
    auto main = std::find_if(categories.begin(), categories.end(), [](auto const& c) { return c.id == "cat_acme_main"; });
    ASSERT_NE(main, categories.end());
    EXPECT_FALSE(main->collapsed);
}

TEST(Profile, TheFooterOpensACardThatSetsNameAndStatus)
{
    Driven d("");
    d.app->interactive = true; // the footer always shows in the window
    d.redraw();
    d.click("chat.profile");
    ASSERT_TRUE(d.app->profile.open);
    EXPECT_EQ(d.app->profile.name_input.text(), "You");
    for (int status = 0; status < 4; ++status) EXPECT_TRUE(d.has("chat.profile-status:" + std::to_string(status)));

    d.click("chat.profile-status:2");
    EXPECT_EQ(d.app->profile.status, Presence::DoNotDisturb);
    auto const me = std::find_if(d.app->model.people.begin(), d.app->model.people.end(),
                                 [&](Person const& p) { return p.id == d.app->local_identity.id; });
    ASSERT_NE(me, d.app->model.people.end());
    EXPECT_EQ(me->presence, Presence::DoNotDisturb) << "written to the user record";

    // A blank name keeps the old one and the card; a real one is used everywhere.
    d.app->profile.name_input.set_text("   ");
    d.key(Key::Enter);
    EXPECT_TRUE(d.app->profile.open);
    EXPECT_EQ(d.app->local_identity.name, "You");
    d.app->profile.name_input.set_text("");
    d.type("Ada Lovelace");
    d.key(Key::Enter);
    EXPECT_FALSE(d.app->profile.open);
    EXPECT_EQ(d.app->local_identity.name, "Ada Lovelace");
    EXPECT_EQ(d.app->local_identity.initials, "AL");
    auto const renamed = std::find_if(d.app->model.people.begin(), d.app->model.people.end(),
                                      [&](Person const& p) { return p.id == d.app->local_identity.id; });
    EXPECT_EQ(renamed->name, "Ada Lovelace");

    // The choice is kept on this device for the next start.
    auto const kept = doc::read_chosen_profile(d.app->private_doc.document());
    EXPECT_EQ(kept, (doc::ChosenProfile {"Ada Lovelace", "dnd"}));
    ChatApp next;
    doc::write_chosen_profile(next.private_doc.document(), kept);
    next.restore_profile();
    EXPECT_EQ(next.local_identity.name, "Ada Lovelace");
    EXPECT_EQ(next.profile.status, Presence::DoNotDisturb);
}
