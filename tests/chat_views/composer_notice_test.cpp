// A send or edit the document refuses keeps what was typed and says why in
// one line by the input it came from.

#include "input_fixture.h"

#include "doc/drafts.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace chat;
using namespace chat::testing;
using orvo_ui::Key;

namespace {

// Whether anything is painted in the danger red between two controls of one composer row.
bool red_between(Driven& d, std::string_view left_id, std::string_view right_id, std::size_t nth = 0)
{
    std::vector<orvo_ui::Rect> lefts, rights;
    for (auto const& region : d.app->hit_regions) {
        auto id = control_node_id(region.control);
        if (id == left_id) lefts.push_back(region.rect);
        if (id == right_id) rights.push_back(region.rect);
    }
    if (lefts.size() <= nth || rights.size() <= nth) return false;
    auto* surface = d.frame->surface();
    cairo_surface_flush(surface);
    auto const* data = cairo_image_surface_get_data(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    for (int y = int(lefts[nth].top()); y < int(lefts[nth].bottom()); ++y) {
        for (int x = int(lefts[nth].right()); x < int(rights[nth].left()); ++x) {
            std::uint32_t argb;
            std::memcpy(&argb, data + y * stride + x * 4, sizeof argb);
            unsigned const r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff;
            if (r > 0xc0 && g < 0x90) return true;
        }
    }
    return false;
}

std::size_t message_count(Driven& d) { return d.app->model.messages.size(); }

} // namespace

TEST(ComposerNotice, ARefusedSendKeepsTheDraftAndSaysWhyUntilASendGoesThrough)
{
    Driven d("thread-narrow");
    std::string reply_id;
    for (auto const& m : d.app->model.messages)
        if (m.parent == "m_concept") reply_id = m.id;
    ASSERT_FALSE(reply_id.empty());

    // Words, so the composer can wrap the text; one byte over the limit.
    std::string too_long;
    while (too_long.size() < 65537) too_long += "word ";
    too_long.resize(65537);

    struct Row {
        char const* name;
        std::string_view composer_id;
        std::string text;
        std::string notice;
    };
    Row const rows[] = {
        {"main composer, text over the limit", "chat.composer", too_long,
         "Message not sent: the text is longer than 65,536 bytes"},
        // A thread opened on a reply (a tool may reveal one so): the reply would answer a reply.
        {"thread composer, reply to a reply", "chat.thread-composer", "me too",
         "Message not sent: a reply cannot be answered; threads are one level deep"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        bool const thread = row.composer_id == "chat.thread-composer";
        d.app->open_thread = thread ? reply_id : std::string("m_concept");
        d.redraw();
        d.click(row.composer_id);
        d.type(row.text);
        auto const key = thread ? doc::thread_draft_key("c_crit", reply_id) : std::string("c_crit");
        auto const count = message_count(d);
        EXPECT_FALSE(red_between(d, "chat.attach", "chat.composer-emoji", thread ? 1 : 0)) << "no notice before sending";

        d.key(Key::Enter);
        EXPECT_EQ(message_count(d), count);
        ASSERT_TRUE(d.app->composer_notice);
        EXPECT_EQ(d.app->composer_notice->text, row.notice);
        EXPECT_EQ(doc::read_draft(d.app->private_doc.document(), key), row.text) << "the draft is kept";
        EXPECT_EQ((thread ? d.app->thread_composer : d.app->composer).text(), row.text);
        EXPECT_TRUE(red_between(d, "chat.attach", "chat.composer-emoji", thread ? 1 : 0)) << "the notice line is drawn";
        EXPECT_FALSE(red_between(d, "chat.attach", "chat.composer-emoji", thread ? 0 : 1)) << "only by its own composer";
    }

    // A send that goes through takes the notice down.
    d.app->open_thread = std::string("m_concept");
    d.redraw();
    d.click("chat.thread-composer");
    d.type(" and fixed");
    auto const count = message_count(d);
    d.key(Key::Enter);
    EXPECT_EQ(message_count(d), count + 1);
    EXPECT_FALSE(d.app->composer_notice);
}

TEST(ComposerNotice, ARefusedEditStaysOpenWithItsTextAndReason)
{
    Driven d("");
    // The newest message someone else wrote, in view; the menu never offers to edit it.
    std::string theirs;
    for (auto const& m : d.app->model.messages)
        if (m.author != "u_me" && !m.parent) theirs = m.id;
    ASSERT_FALSE(theirs.empty());
    d.app->begin_edit(theirs);
    d.redraw();
    d.app->edit_input.set_text("rewritten");
    d.key(Key::Enter);
    EXPECT_EQ(d.app->editing_message, theirs);
    EXPECT_EQ(d.app->edit_input.text(), "rewritten");
    ASSERT_TRUE(d.app->composer_notice);
    EXPECT_EQ(d.app->composer_notice->text, "Edit not saved: only the author can change this message");
    EXPECT_NE(d.app->model.message(theirs)->text, "rewritten");
    EXPECT_TRUE(d.has("chat.message-edit"));

    d.key(Key::Escape);
    EXPECT_FALSE(d.app->editing_message);
    EXPECT_FALSE(d.app->composer_notice) << "cancelling the edit takes its notice with it";

    d.app->begin_edit("m_me2");
    d.app->edit_input.set_text("my own words");
    d.key(Key::Enter);
    EXPECT_FALSE(d.app->editing_message);
    EXPECT_FALSE(d.app->composer_notice);
    EXPECT_EQ(d.app->model.message("m_me2")->text, "my own words");
}
