// Keyboard-only use: Tab visits the screen's zones in reading order, a composer
// reached with Tab takes every key, and the ring follows its node across frames.

#include "input_fixture.h"

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::testing;
using orvo_ui::Key;

namespace {

std::optional<std::size_t> node_index(ChatApp const& app, std::string_view id)
{
    auto const nodes = app.synthetic_nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == id) return i;
    return std::nullopt;
}

void tab_to(Driven& d, std::string_view id)
{
    auto const count = d.app->synthetic_nodes().size();
    for (std::size_t i = 0; i <= count; ++i) {
        d.key(Key::Tab);
        if (d.app->focused_node == id) return;
    }
    FAIL() << "Tab never reached " << id;
}

} // namespace

TEST(KeyboardFocus, TabVisitsRailSidebarHeaderTimelineComposerDetailsInThatOrder)
{
    // The details panel is drawn before the sidebar, yet comes after the composer.
    Driven d("thread-narrow");
    struct Case {
        std::string_view id;
        ScreenZone zone;
    };
    Case const cases[] = {
        {"chat.inbox", ScreenZone::Navigation},          {"chat.channel:c_crit", ScreenZone::Navigation},
        {"chat.start-call", ScreenZone::Header},         {"chat.message-actions:m_me2", ScreenZone::Timeline},
        {"chat.composer", ScreenZone::Composer},         {"chat.send", ScreenZone::Composer},
        {"chat.close-thread", ScreenZone::Details},      {"chat.thread-composer", ScreenZone::Details},
    };
    std::optional<std::size_t> previous;
    for (auto const& c : cases) {
        auto const index = node_index(*d.app, c.id);
        ASSERT_TRUE(index) << c.id;
        auto const node = d.app->synthetic_nodes()[*index];
        EXPECT_EQ(d.app->hit_regions[node.region].zone, c.zone) << c.id;
        if (previous) {
            EXPECT_GT(*index, *previous) << c.id << " comes later in Tab order";
        }
        previous = index;
    }
    auto const nodes = d.app->synthetic_nodes();
    EXPECT_TRUE(std::is_sorted(nodes.begin(), nodes.end(), [&](auto const& a, auto const& b) {
        return d.app->hit_regions[a.region].zone < d.app->hit_regions[b.region].zone;
    }));
    EXPECT_EQ(nodes.front().id, "chat.inbox") << "the first Tab lands on the rail";
}

TEST(KeyboardFocus, AComposerReachedWithTabTakesSpacesAndEnter)
{
    struct Case {
        std::string_view scenario;
        std::string_view node;
        bool reply;
    };
    for (auto const& c : {Case {"", "chat.composer", false}, Case {"thread-narrow", "chat.thread-composer", true}}) {
        SCOPED_TRACE(std::string(c.node));
        Driven d(c.scenario);
        tab_to(d, c.node);
        for (auto const* piece : {"a", " ", "b", " ", "c"}) {
            d.key(*piece == ' ' ? Key::Space : Key::Character);
            d.type(piece);
        }
        auto const before = d.app->model.messages.size();
        EXPECT_TRUE(d.key(Key::Enter));
        ASSERT_EQ(d.app->model.messages.size(), before + 1) << "Enter sent instead of activating the node";
        auto const& sent = d.app->model.messages.back();
        EXPECT_EQ(sent.text, "a b c");
        EXPECT_EQ(sent.parent.has_value(), c.reply);
        EXPECT_EQ(d.app->focused_node, c.node) << "the ring stays on the composer after sending";
        ASSERT_TRUE(d.app->focus_ring);
        EXPECT_EQ(control_node_id(d.app->hit_regions[*d.app->focus_ring].control), c.node);
    }
}

TEST(KeyboardFocus, EnterAndSpaceStillActivateButtons)
{
    Driven d("");
    tab_to(d, "chat.inbox");
    d.type(" ");
    EXPECT_TRUE(d.app->inbox_open);
    tab_to(d, "chat.current-context");
    d.key(Key::Enter);
    EXPECT_FALSE(d.app->inbox_open);
    d.send(orvo_ui::PointerDown {{1, 1}});
    EXPECT_FALSE(d.app->focus_ring) << "the pointer takes the ring away";
}
