// The search palette over the chat window: Ctrl+K, a query, Enter reveals the
// message; the provider is kept while the model stays the same.

#include "input_fixture.h"

#include "actions/vocabulary/vocabulary.h"
#include "doc/messages.h"
#include "ui/search/palette_host.h"

#include <cstdlib>
#include <filesystem>

namespace chat::testing {
namespace {

using orvo_ui::Key;
using orvo_ui::KeyDown;

struct SearchWindow : Driven {
    orvo_ui::search::PaletteHost host;

    SearchWindow() : Driven("")
    {
        doc::NewMessage m;
        m.author = "u_nell";
        m.ts = 1782477000;
        m.text = "Shall we rehearse the zanzibar plan on Friday?";
        doc::append_message(doc(), "c_random", "m_zanzibar", m);
        redraw();
    }
    orvo_ui::search::Routed route(orvo_ui::Event const& event)
    {
        auto routed = host.route(event, *app);
        if (routed.run) host.run(*routed.run, *app, doc());
        redraw();
        return routed;
    }
    orvo_ui::search::Palette const& palette() { return host.palette(); }
    std::string selected_key() { return palette().rows()[palette().shown()[*palette().selected()]].key; }
    orvo_ui::AccessNode const* node(orvo_ui::AccessNode const& at, std::string_view id)
    {
        if (at.id == id) return &at;
        for (auto const& child : at.children)
            if (auto const* found = node(child, id)) return found;
        return nullptr;
    }
};

TEST(SearchPalette, QueryAndEnterRevealTheMessageInItsChannel)
{
    SearchWindow w;
    ASSERT_EQ(w.app->current_channel, "c_crit");
    w.route(KeyDown{Key::Character, U'k', {.ctrl = true}, false});
    ASSERT_TRUE(w.palette().is_open());
    w.route(orvo_ui::TextInputEvent{"Zanzíbar"});
    ASSERT_FALSE(w.palette().shown().empty());
    EXPECT_EQ(w.selected_key(), "chat.message:m_zanzibar");
    EXPECT_EQ(w.palette().groups().front().name, "Messages");

    w.route(KeyDown{Key::Enter, 0, {}, false});
    EXPECT_FALSE(w.palette().is_open());
    EXPECT_EQ(w.app->current_workspace, "ws_acme");
    EXPECT_EQ(w.app->current_channel, "c_random");
    EXPECT_EQ(w.app->highlighted_message, "m_zanzibar");
    auto tree = w.host.accessibility(*w.app);
    auto const* item = w.node(tree, "message:m_zanzibar");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->states.selected);
    EXPECT_FALSE(w.node(tree, "search-palette"));
}

TEST(SearchPalette, FromAndInNarrowMessages)
{
    SearchWindow w;
    w.route(KeyDown{Key::Character, U'k', {.ctrl = true}, false});
    w.route(orvo_ui::TextInputEvent{"in:random from:nell"});
    ASSERT_FALSE(w.palette().shown().empty());
    for (auto i : w.palette().shown()) {
        auto const& row = w.palette().rows()[i];
        EXPECT_EQ(row.result.group, "Messages");
        EXPECT_NE(row.result.detail->find("#random"), std::string::npos) << *row.result.detail;
    }
    EXPECT_EQ(w.selected_key(), "chat.message:m_zanzibar") << "the newest first";
}

TEST(SearchPalette, EmptyQuerySuggestsUnreadThenRecentConversations)
{
    SearchWindow w;
    // Open #general, then come back: both are recent now.
    for (auto channel : {"c_general", "c_crit"}) {
        auto json = encode_chat_operation(operation::OpenChannel{"ws_acme", channel}).json;
        w.app->handle_operation(orvo_actions::action::OperationType::View, "chat.operation", json, w.doc());
        w.redraw();
    }
    auto expected = suggested_conversations(w.app->model, w.app->search.recent_channels);
    ASSERT_GE(expected.size(), 2u);
    std::size_t unread = 0;
    while (unread < expected.size() && w.app->model.unread_count(expected[unread]) > 0) ++unread;
    ASSERT_GT(unread, 0u) << "the demo has unread conversations";
    ASSERT_GE(expected.size(), unread + 2);
    EXPECT_EQ(expected[unread], "c_crit");
    EXPECT_EQ(expected[unread + 1], "c_general");

    w.route(KeyDown{Key::Character, U'k', {.ctrl = true}, false});
    std::vector<std::string> shown;
    for (auto i : w.palette().shown()) shown.push_back(w.palette().rows()[i].key);
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(shown[i], "chat.channel:" + expected[i]);
}

TEST(SearchPalette, ProviderKeptWhileTheModelIsUnchanged)
{
    SearchWindow w;
    auto first = w.app->search_providers().at(0);
    w.redraw();
    auto again = w.app->search_providers().at(0);
    EXPECT_EQ(first.get(), again.get());

    // Answers of the kept provider equal those of a fresh build.
    auto const& model = w.app->model;
    ChatSearchProvider fresh(SearchSources{model.workspaces, model.channels, model.categories, model.all_messages, model.people});
    fresh.suggest_conversations(suggested_conversations(model, w.app->search.recent_channels));
    for (std::string query : {"", "overlay", "from:nell", "in:design the", "zanzi", "Acme"})
        EXPECT_EQ(again->search(query), fresh.search(query)) << query;

    doc::NewMessage m;
    m.author = "u_me";
    m.ts = 1782478000;
    m.text = "a new word: quetzal";
    doc::append_message(w.doc(), "c_crit", "m_new", m);
    w.redraw();
    auto rebuilt = w.app->search_providers().at(0);
    EXPECT_NE(rebuilt.get(), first.get());
    EXPECT_EQ(rebuilt->search("quetzal").at(0).title, "a new word: quetzal");
    EXPECT_TRUE(first->search("quetzal").empty()) << "an earlier provider keeps its copies";
}

// Writes the palette over the window in both themes when ORVO_SEARCH_SHOTS names a directory.
TEST(SearchPalette, ScreenshotsInBothThemes)
{
    for (auto theme : {orvo_ui::Theme::dark(), orvo_ui::Theme::light()}) {
        ChatApp app;
        app.apply_scenario("");
        auto frame = orvo_ui::launch::ShotFrame::create(1280, 800, theme).value();
        frame.sync(app);
        orvo_ui::search::PaletteHost host;
        (void)host.route(KeyDown{Key::Character, U'k', {.ctrl = true}, false}, app);
        (void)host.route(orvo_ui::TextInputEvent{"overlay"}, app);
        ASSERT_FALSE(host.palette().shown().empty());
        (void)frame.layout(app);
        frame.draw(app);
        cairo_t* cr = cairo_create(frame.surface());
        orvo_ui::Painter painter(cr, theme, frame.logical_size());
        host.draw(painter);
        cairo_destroy(cr);
        cairo_surface_flush(frame.surface());
        auto card = host.palette().card_rect();
        EXPECT_NEAR(card.center().x, 640, 1);
        if (char const* dir = std::getenv("ORVO_SEARCH_SHOTS")) {
            auto name = theme.kind == orvo_ui::ThemeKind::Dark ? "palette-dark.png" : "palette-light.png";
            ASSERT_TRUE(frame.write_png(std::filesystem::path(dir) / name));
        }
    }
}

} // namespace
} // namespace chat::testing
