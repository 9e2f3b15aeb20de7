// The action bar over a hovered or focused message, and the message menu it leads to.

#include "input_fixture.h"

#include "ui/widget/clipboard.h"

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;
using orvo_ui::Key;

namespace {

std::optional<orvo_ui::Rect> row_of(Driven& d, std::string_view id)
{
    for (auto const& [message, rect] : d.app->message_rects)
        if (message == id) return rect;
    return std::nullopt;
}

// The bar draws its tooltips only while it shows.
std::size_t bars_shown(Driven& d)
{
    return std::count_if(d.app->tooltip_areas.begin(), d.app->tooltip_areas.end(),
                         [](auto const& area) { return area.text == "More"; });
}

void hover(Driven& d, orvo_ui::Point at) { d.send(orvo_ui::PointerMove {at}); }

std::string send_text(Driven& d, std::string_view text)
{
    d.click("chat.composer");
    d.type(std::string(text));
    d.key(Key::Enter);
    auto const& messages = d.app->model.messages;
    EXPECT_FALSE(messages.empty());
    return messages.empty() ? std::string() : messages.back().id;
}

} // namespace

TEST(MessageBar, ShowsOnlyOverTheHoveredMessageAndInsideIt)
{
    Driven d("");
    EXPECT_EQ(bars_shown(d), 0u);
    auto const row = row_of(d, "m_lise");
    ASSERT_TRUE(row);
    hover(d, {row->center().x, row->top() + 4});
    ASSERT_EQ(bars_shown(d), 1u);
    auto const more = d.rect_of("chat.message-actions:m_lise");
    ASSERT_TRUE(more);
    EXPECT_TRUE(row->contains(more->center())) << "the bar sits on its own message";
    hover(d, {2000, 2000});
    EXPECT_EQ(bars_shown(d), 0u);
}

TEST(MessageBar, AFreshWorkspaceGetsItsFirstReactionAndThreadThroughTheBar)
{
    Driven d("starter");
    auto const id = send_text(d, "hello there");
    ASSERT_FALSE(id.empty());
    auto const row = row_of(d, id);
    ASSERT_TRUE(row);
    hover(d, row->center());
    d.click("chat.add-reaction:" + id);
    ASSERT_TRUE(d.app->emoji_picker.open);
    EXPECT_EQ(d.app->emoji_picker.target, id);
    d.click("chat.emoji-choice:👍");
    auto const* message = d.app->model.message(id);
    ASSERT_TRUE(message);
    ASSERT_EQ(message->reactions.size(), 1u);
    EXPECT_EQ(message->reactions[0].emoji, "👍");

    hover(d, row_of(d, id)->center());
    d.click("chat.open-thread:" + id);
    EXPECT_EQ(d.app->open_thread, id) << "a message without replies opens an empty thread";
    EXPECT_TRUE(d.app->thread_composer.focused()) << "ready for the first reply";
    d.type("first reply");
    d.key(Key::Enter);
    auto const& reply = d.app->model.messages.back();
    EXPECT_EQ(reply.text, "first reply");
    EXPECT_EQ(reply.parent, id);
}

TEST(MessageBar, TheMenuOffersReactReplyAndCopyToAllAndTheRestToTheAuthor)
{
    struct Case {
        std::string_view message;
        std::vector<std::string> labels;
    };
    Case const cases[] = {
        {"m_lise", {"Add reaction", "Reply in thread", "Copy text"}},
        {"m_me2", {"Add reaction", "Reply in thread", "Copy text", "Edit message", "Pin / unpin", "Delete message"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.message));
        Driven d("");
        hover(d, row_of(d, c.message)->center());
        d.click("chat.message-actions:" + std::string(c.message));
        EXPECT_EQ(d.menu_labels(), c.labels);
        d.key(Key::Escape);
        d.click(row_of(d, c.message)->center() , orvo_ui::MouseButton::Right);
        EXPECT_EQ(d.menu_labels(), c.labels) << "a secondary click opens the same menu";
    }
}

TEST(MessageBar, MenuEntriesReactReplyAndCopy)
{
    Driven d("");
    auto choose = [&](int code) {
        d.app->open_context_menu(control::MessageMenu {"m_rune"}, {400, 300});
        d.app->context_menu.reset();
        d.app->carry_out_menu_item(d.doc(), MenuTargetKind::Message, "m_rune", code, {400, 300});
        d.redraw();
    };
    choose(14);
    EXPECT_TRUE(d.app->emoji_picker.open);
    EXPECT_EQ(d.app->emoji_picker.target, "m_rune");
    d.key(Key::Escape);
    choose(16);
    EXPECT_EQ(orvo_ui::widget::system_clipboard().text(), d.app->model.message("m_rune")->text);
    choose(15);
    EXPECT_EQ(d.app->open_thread, "m_rune");
    EXPECT_TRUE(d.app->thread_composer.focused());
}

TEST(MessageBar, KeyboardFocusOnABarButtonShowsThatBar)
{
    Driven d("");
    auto const nodes = d.app->synthetic_nodes();
    auto const found = std::find_if(nodes.begin(), nodes.end(),
                                    [](auto const& n) { return n.id == "chat.message-actions:m_lise"; });
    ASSERT_NE(found, nodes.end()) << "the bar's controls are nodes even before it shows";
    d.app->focus_synthetic_accessibility(std::array {std::size_t(found - nodes.begin())});
    d.redraw();
    EXPECT_EQ(d.app->focused_message, "m_lise");
    EXPECT_EQ(bars_shown(d), 1u);
    d.key(Key::Enter);
    EXPECT_EQ(d.menu_labels().size(), 3u) << "Enter on the focused ⋯ opens the menu";
}

TEST(MessageBar, MessageNodesCarryTheirRectangleWhileOnScreen)
{
    Driven d("");
    auto const tree = d.app->accessibility();
    auto const list = std::find_if(tree.children.begin(), tree.children.end(),
                                   [](auto const& n) { return n.id == "message-list"; });
    ASSERT_NE(list, tree.children.end());
    std::size_t with_rect = 0;
    for (auto const& item : list->children) {
        auto const row = row_of(d, item.id.substr(std::string("message:").size()));
        if (row) {
            EXPECT_EQ(item.rect, *row) << item.id;
            ++with_rect;
        } else {
            EXPECT_TRUE(item.rect.empty()) << item.id << " is off screen";
        }
    }
    EXPECT_GT(with_rect, 2u);
}
