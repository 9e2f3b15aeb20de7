// The palette over a real catalog: typing queries it, results are grouped with
// the best selected, keys move and choose, and the chosen action is handed out.

#include "ui/search/palette.h"
#include "ui/search/palette_host.h"

#include <gtest/gtest.h>

#include <cairo.h>

using namespace orvo_ui;
using namespace orvo_ui::search;
using namespace orvo_ui::search::provider;
using orvo_actions::door::ActionAddress;

namespace {

// A provider over a catalog of fruit and people; "open" resolves to a view operation.
class FruitProvider final : public SearchProvider {
public:
    FruitProvider()
    {
        add("app.fruit:apple", "Apple", "Fruit", "apple red");
        add("app.fruit:apricot", "Apricot", "Fruit", "apricot orange");
        add("app.person:ada", "Ada Apfel", "People", "ada apfel");
        add("app.fruit:banana", "Banana", "Fruit", "banana yellow");
        (void)catalog.set_suggestions({"app.fruit:banana", "app.person:ada"});
    }
    std::optional<std::string> notice() const override { return std::nullopt; }
    std::string name() const override { return "Fruit"; }
    std::optional<std::uint64_t> statistics() const override { return catalog.stats().entries; }
    bool cursor_is_current(SearchCursor const& c) const override { return catalog.cursor_is_current(c); }
    std::vector<SearchResult> search(std::string_view q) const override { return search_with_limit(q, 256); }
    std::vector<SearchResult> search_with_limit(std::string_view q, std::size_t limit) const override
    {
        return page(q, 0, 256, limit).results;
    }
    SearchPage page(std::string_view q, std::uint64_t offset, std::uint64_t window, std::uint64_t size) const override
    {
        return catalog.query_page(q, offset, window, size);
    }
    std::optional<orvo_actions::resource::Resource> resolve(ActionAddress const& address) const override
    {
        if (address.action != "open" || !catalog.result(address.resource)) return std::nullopt;
        orvo_actions::resource::Resource resource(address.resource, "thing");
        resource.with_action(orvo_actions::resource::ActionSpec::fixed(
            "open", "Open", orvo_actions::action::OperationType::View,
            {"app.operation", "{\"open\":\"" + address.resource + "\"}", orvo_actions::action::OperationType::View}));
        return resource;
    }

    SearchCatalog catalog {"Fruit"};

private:
    void add(std::string key, std::string title, std::string group, std::string text)
    {
        SearchResult r;
        r.title = std::move(title);
        r.group = std::move(group);
        r.target = SearchResult::action_target(ActionAddress{key, "open"});
        r.detail = "detail";
        EXPECT_EQ(catalog.insert(key, text, r), InsertOutcome::Done);
    }
};

KeyDown key(Key k) { return KeyDown{k, 0, {}, false}; }

struct PaletteFixture : ::testing::Test {
    Palette palette;
    std::vector<std::string> shown_titles() const
    {
        std::vector<std::string> out;
        for (auto i : palette.shown()) out.push_back(palette.rows()[i].result.title);
        return out;
    }
    std::string selected_title() const { return palette.rows()[palette.shown()[*palette.selected()]].result.title; }
    void type(std::string_view text) { palette.handle_event(TextInputEvent{std::string(text)}); }
    void open() { palette.open({std::make_shared<FruitProvider>()}); }
};

TEST_F(PaletteFixture, OpensWithSuggestionsAndQueriesAsYouType)
{
    EXPECT_TRUE(Palette::is_toggle(KeyDown{Key::Character, U'k', {.ctrl = true}, false}));
    EXPECT_FALSE(Palette::is_toggle(KeyDown{Key::Character, U'k', {}, false}));
    EXPECT_FALSE(Palette::is_toggle(KeyDown{Key::Character, U'k', {.shift = true, .ctrl = true}, false}));

    open();
    ASSERT_TRUE(palette.is_open());
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"Banana", "Ada Apfel"}));

    type("ap");
    EXPECT_EQ(palette.query(), "ap");
    // Groups follow their best result; the best result is selected.
    ASSERT_EQ(palette.groups().size(), 2u);
    EXPECT_EQ(palette.groups()[0].name, "Fruit");
    EXPECT_EQ(palette.groups()[1].name, "People");
    EXPECT_EQ(shown_titles(), (std::vector<std::string>{"Apple", "Apricot", "Ada Apfel"}));
    EXPECT_EQ(palette.selected(), 0u);

    type("x");
    EXPECT_TRUE(palette.shown().empty());
    EXPECT_FALSE(palette.selected());
    palette.handle_event(key(Key::Backspace));
    EXPECT_EQ(palette.query(), "ap");
    EXPECT_EQ(shown_titles().size(), 3u);
}

TEST_F(PaletteFixture, ArrowsMoveAndEnterHandsOutTheAction)
{
    open();
    type("ap");
    palette.handle_event(key(Key::Down));
    palette.handle_event(key(Key::Down));
    palette.handle_event(key(Key::Down)); // stays on the last
    EXPECT_EQ(selected_title(), "Ada Apfel");
    palette.handle_event(key(Key::Up));
    EXPECT_EQ(selected_title(), "Apricot");

    auto response = palette.handle_event(key(Key::Enter));
    EXPECT_TRUE(response.consumed);
    ASSERT_TRUE(response.run);
    EXPECT_EQ(response.run->kind, "app.operation");
    EXPECT_EQ(response.run->payload, "{\"open\":\"app.fruit:apricot\"}");
    EXPECT_EQ(response.run->operation_type, orvo_actions::action::OperationType::View);

    // A refusal keeps the palette open with the reason; success closes it.
    palette.finish(OperationOutcome::fail("conversation no longer exists"));
    EXPECT_TRUE(palette.is_open());
    EXPECT_EQ(palette.error(), "conversation no longer exists");
    palette.finish(OperationOutcome::handled());
    EXPECT_FALSE(palette.is_open());
}

TEST_F(PaletteFixture, EscapeAndCtrlKClose)
{
    open();
    palette.handle_event(key(Key::Escape));
    EXPECT_FALSE(palette.is_open());
    open();
    palette.handle_event(KeyDown{Key::Character, U'k', {.ctrl = true}, false});
    EXPECT_FALSE(palette.is_open());
}

TEST_F(PaletteFixture, DrawsACentredCardAndExposesNodes)
{
    open();
    type("ap");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 700);
    cairo_t* cr = cairo_create(surface);
    Theme theme = Theme::dark();
    Painter painter(cr, theme, {1000, 700});
    painter.fill_rect({0, 0, 1000, 700}, theme.window);
    palette.draw(painter);
    cairo_destroy(cr);

    auto card = palette.card_rect();
    EXPECT_NEAR(card.center().x, 500, 1);
    EXPECT_EQ(card.width, 640);
    // The scrim darkens the window outside the card.
    cairo_surface_flush(surface);
    auto const* pixels = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(surface));
    auto stride = cairo_image_surface_get_stride(surface) / 4;
    std::uint32_t corner = pixels[10 * stride + 10];
    auto window_green = (std::uint32_t(theme.window.g * 255) & 0xFF);
    EXPECT_LT((corner >> 8) & 0xFF, window_green);
    cairo_surface_destroy(surface);

    auto tree = palette.accessibility();
    ASSERT_EQ(tree.children.size(), 2u);
    EXPECT_EQ(tree.children[0].id, "search-input");
    EXPECT_EQ(tree.children[0].description, "ap");
    EXPECT_TRUE(tree.children[0].states.focused);
    auto const& results = tree.children[1].children;
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].id, "search-result:app.fruit:apple");
    EXPECT_TRUE(results[0].states.selected);
    EXPECT_FALSE(results[1].states.selected);
    EXPECT_TRUE(card.contains(results[2].rect.center()));

    // Clicking a row chooses it; clicking outside the card closes.
    auto click = palette.handle_event(PointerDown{results[1].rect.center(), MouseButton::Left, 1, {}});
    ASSERT_TRUE(click.run);
    EXPECT_EQ(click.run->payload, "{\"open\":\"app.fruit:apricot\"}");
    palette.handle_event(PointerDown{{5, 5}, MouseButton::Left, 1, {}});
    EXPECT_FALSE(palette.is_open());
}

TEST(PaletteHostTest, OnlyCtrlKReachesAClosedPalette)
{
    PaletteHost host;
    struct Root : Widget {
        void sync(crdt::Document&) override {}
        base::Result<void> build_layout(Size) override { return {}; }
        void apply_layout(Rect) override {}
        void draw(Painter&) override {}
        bool handle_event(Event const&, crdt::Document&) override { return false; }
        bool perform_semantic_action(std::string_view, SemanticAction, crdt::Document&) override { return false; }
        AccessNode accessibility() const override { return AccessNode{.id = "root"}; }
        bool needs_animation_frame() const override { return false; }
        bool take_needs_redraw() override { return false; }
        SearchProviders search_providers() override { return {std::make_shared<FruitProvider>()}; }
    } root;
    EXPECT_FALSE(host.route(TextInputEvent{"a"}, root).consumed);
    EXPECT_EQ(host.accessibility(root).children.size(), 0u);
    EXPECT_TRUE(host.route(KeyDown{Key::Character, U'k', {.ctrl = true}, false}, root).consumed);
    EXPECT_TRUE(host.palette().is_open());
    EXPECT_EQ(host.accessibility(root).children.back().id, "search-palette");
    // While open, every event is the palette's.
    EXPECT_TRUE(host.route(PointerMove{{1, 1}, {}}, root).consumed);
}

} // namespace
