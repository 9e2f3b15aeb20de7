// How the catalog orders what a query finds, and how filters narrow it.

#include "ui/search/catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvo_ui::search::provider;
using orvo_actions::door::ActionAddress;

namespace {

struct Item {
    std::string id;
    std::string title;
    std::string text;
    EntryTraits traits = {};
};

SearchCatalog catalog_of(std::vector<Item> const& items)
{
    SearchCatalog catalog("Test");
    for (auto const& item : items) {
        auto key = "app.thing:" + item.id;
        SearchResult result;
        result.title = item.title;
        result.group = "Things";
        result.target = SearchResult::action_target(ActionAddress{key, "open"});
        EXPECT_EQ(catalog.insert(key, item.text, result, item.traits), InsertOutcome::Done) << item.id;
    }
    return catalog;
}

std::vector<std::string> titles(SearchCatalog const& catalog, std::string_view query)
{
    std::vector<std::string> out;
    for (auto const& r : catalog.query_page(query, 0, 100, 100).results) out.push_back(r.title);
    return out;
}

TEST(SearchRanking, TiersInOrder)
{
    // Inserted worst first, so insertion order cannot explain the answer.
    auto catalog = catalog_of({
        {"none", "Unrelated", "nothing to see"},
        {"grams", "Road mapping", "road mapping session"},
        {"all", "Planning notes", "planning notes with the roadmap inside"},
        {"word", "Q3 roadmap", "q3 roadmap"},
        {"prefix", "Roadmap review", "roadmap review"},
        {"equal", "Roadmap", "roadmap"},
    });
    EXPECT_EQ(titles(catalog, "Roadmap"),
              (std::vector<std::string>{"Roadmap", "Roadmap review", "Q3 roadmap", "Planning notes", "Road mapping"}));
}

TEST(SearchRanking, WordsArePrefixesAndMayComeInAnyOrder)
{
    auto catalog = catalog_of({
        {"a", "Call overlay grid", "call overlay grid tiles"},
        {"b", "Overlay", "overlay only"},
    });
    // Every word of the query must begin a word of the entry, in any order.
    EXPECT_EQ(titles(catalog, "til cal"), (std::vector<std::string>{"Call overlay grid"}));
    EXPECT_EQ(titles(catalog, "ov"), (std::vector<std::string>{"Overlay", "Call overlay grid"}));
    // Accents and case of the query do not matter.
    EXPECT_EQ(titles(catalog, "ÓVERLAY"), (std::vector<std::string>{"Overlay", "Call overlay grid"}));
}

TEST(SearchRanking, TrigramsFindTyposAndInnerParts)
{
    auto catalog = catalog_of({
        {"a", "Overlay", "overlay"},
        {"b", "Other", "completely different"},
    });
    EXPECT_EQ(titles(catalog, "overlya"), (std::vector<std::string>{"Overlay"}));
    EXPECT_EQ(titles(catalog, "verla"), (std::vector<std::string>{"Overlay"}));
    EXPECT_TRUE(titles(catalog, "xyz").empty());
}

TEST(SearchRanking, NewerFirstWithinATierAndUntimedEntriesBeforeThem)
{
    auto catalog = catalog_of({
        {"old", "deploy old", "deploy old", {.recency = 100}},
        {"channel", "deploys", "deploys channel"},
        {"new", "deploy new", "deploy new", {.recency = 300}},
        {"mid", "deploy mid", "deploy mid", {.recency = 200}},
    });
    EXPECT_EQ(titles(catalog, "deploy"),
              (std::vector<std::string>{"deploys", "deploy new", "deploy mid", "deploy old"}));
}

TEST(SearchRanking, FiltersNarrow)
{
    auto const from = [](std::string person, std::string channel, std::int64_t ts) {
        return EntryTraits{ts, {{"from", std::move(person)}, {"in", std::move(channel)}}};
    };
    auto catalog = catalog_of({
        {"1", "ship the build", "ship the build", from("Ana Lima", "general", 1)},
        {"2", "ship notes", "ship notes", from("Bo Chen", "general", 2)},
        {"3", "ship it now", "ship it now", from("Ana Lima", "dev-ops", 3)},
        {"4", "ship channel", "ship channel"},
    });
    struct Case {
        std::string query;
        std::vector<std::string> expected;
    };
    std::vector<Case> const cases = {
        {"ship", {"ship channel", "ship it now", "ship notes", "ship the build"}},
        {"ship from:ana", {"ship it now", "ship the build"}},
        {"ship FROM:lima", {"ship it now", "ship the build"}},
        {"from:\"ana lima\" ship in:general", {"ship the build"}},
        {"in:dev ship", {"ship it now"}},
        {"in:#general", {"ship notes", "ship the build"}},
        {"from:", {"ship it now", "ship notes", "ship the build"}},
        {"from:nobody ship", {}},
        // A name the catalog has no facet for is plain text.
        {"to:ana", {}},
    };
    for (auto const& c : cases) EXPECT_EQ(titles(catalog, c.query), c.expected) << c.query;
}

TEST(SearchRanking, WindowCapsTotal)
{
    std::vector<Item> items;
    for (int i = 0; i < 20; ++i) items.push_back({std::to_string(i), "item " + std::to_string(i), "item"});
    auto catalog = catalog_of(items);
    auto page = catalog.query_page("item", 0, 5, 100);
    EXPECT_EQ(page.total, 5u);
    EXPECT_EQ(page.results.size(), 5u);
    EXPECT_FALSE(page.next);
}

} // namespace
