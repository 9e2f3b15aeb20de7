// The catalog's insertion: outcomes, document numbers, postings, counters
// and revision; and its paging with cursors.

#include "ui/search/catalog.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace orvo_ui::search::provider;
using orvo_actions::door::ActionAddress;

namespace {

constexpr auto max = std::numeric_limits<std::uint64_t>::max();

SearchResult opening(std::string const& resource, std::string title = "Title")
{
    SearchResult result;
    result.title = std::move(title);
    result.group = "Things";
    result.target = SearchResult::action_target(ActionAddress{resource, "open"});
    return result;
}

TEST(SearchResultTarget, ReadsBackItsActionAddress)
{
    auto result = opening("app.thing:t1");
    EXPECT_EQ(result.target, std::string("\x01" "action\x1F" "app.thing:t1#open"));
    auto address = result.action_address();
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, (ActionAddress{"app.thing:t1", "open"}));

    for (std::string target : {"", "app.thing:t1#open", "\x01" "action\x1F" "app.thing:t1", "\x01" "other\x1F" "app.thing:t1#open"}) {
        result.target = target;
        EXPECT_FALSE(result.action_address()) << target;
    }
}

TEST(SearchCatalogInsert, Outcomes)
{
    struct Case {
        char const* what;
        CatalogCounters start;
        std::string key;
        SearchResult result;
        InsertOutcome expected;
    };
    auto unreadable = opening("app.thing:t1");
    unreadable.target = "app.thing:t1#open";
    std::vector<Case> const cases = {
        {"empty key", {}, "", opening("app.thing:t1"), InsertOutcome::EmptyKey},
        {"target not an action", {}, "app.thing:t1", unreadable, InsertOutcome::UnreadableTarget},
        {"key differs from the address", {}, "app.thing:t2", opening("app.thing:t1"), InsertOutcome::KeyNotTarget},
        {"revision at its maximum", {.revision = max}, "app.thing:t1", opening("app.thing:t1"),
         InsertOutcome::RevisionExhausted},
        {"document numbers used up", {.next_document = max}, "app.thing:t1", opening("app.thing:t1"),
         InsertOutcome::DocumentNumbersExhausted},
        {"accepted", {.next_document = max - 1, .revision = max - 1}, "app.thing:t1", opening("app.thing:t1"),
         InsertOutcome::Done},
    };
    for (auto const& c : cases) {
        SearchCatalog catalog("Test", c.start);
        EXPECT_EQ(catalog.insert(c.key, "some text", c.result), c.expected) << c.what;
        auto stats = catalog.stats();
        bool const done = c.expected == InsertOutcome::Done;
        EXPECT_EQ(stats.entries, done ? 1u : 0u) << c.what;
        EXPECT_EQ(stats.revision, c.start.revision + (done ? 1 : 0)) << c.what;
        EXPECT_EQ(stats.next_document, c.start.next_document + (done ? 1 : 0)) << c.what;
    }
}

TEST(SearchCatalogInsert, NumbersPostingsAndCounters)
{
    SearchCatalog catalog("Test");
    ASSERT_EQ(catalog.insert("app.thing:a", "Road map", opening("app.thing:a")), InsertOutcome::Done);
    ASSERT_EQ(catalog.insert("app.thing:b", "Café", opening("app.thing:b")), InsertOutcome::Done);
    EXPECT_EQ(catalog.document_number("app.thing:a"), 0u);
    EXPECT_EQ(catalog.document_number("app.thing:b"), 1u);
    EXPECT_EQ(catalog.key_of(1), "app.thing:b");
    EXPECT_FALSE(catalog.key_of(2));

    auto stats = catalog.stats();
    // "road map": tokens road, map; grams roa, oad, map. "cafe": token cafe; grams caf, afe.
    EXPECT_EQ(stats.postings, 5u + 3u);
    EXPECT_EQ(stats.characters, 8u + 4u);
    EXPECT_EQ(stats.tokens, 3u);
    EXPECT_EQ(stats.grams, 5u);
    EXPECT_EQ(stats.revision, 2u);
    EXPECT_EQ(stats.next_document, 2u);
    EXPECT_GT(stats.approximate_bytes, 0u);
}

TEST(SearchCatalogInsert, IdenticalEntryChangesNothing)
{
    SearchCatalog catalog("Test");
    ASSERT_EQ(catalog.insert("app.thing:a", "Road map", opening("app.thing:a")), InsertOutcome::Done);
    auto before = catalog.stats();
    // Another spelling of the same normalized text and an equal result: nothing changes.
    EXPECT_EQ(catalog.insert("app.thing:a", "  ROAD   map ", opening("app.thing:a")), InsertOutcome::Done);
    auto after = catalog.stats();
    EXPECT_EQ(after.revision, before.revision);
    EXPECT_EQ(after.characters, before.characters);
    EXPECT_EQ(after.postings, before.postings);
    // Even with the revision exhausted, an identical entry is accepted.
    SearchCatalog full("Test", {.revision = max - 1});
    ASSERT_EQ(full.insert("app.thing:a", "x", opening("app.thing:a")), InsertOutcome::Done);
    EXPECT_EQ(full.insert("app.thing:a", "x", opening("app.thing:a")), InsertOutcome::Done);
    EXPECT_EQ(full.insert("app.thing:a", "y", opening("app.thing:a")), InsertOutcome::RevisionExhausted);
}

TEST(SearchCatalogInsert, ReplacementKeepsNumberAndDropsOldPostings)
{
    SearchCatalog catalog("Test");
    ASSERT_EQ(catalog.insert("app.thing:a", "alpha", opening("app.thing:a", "Alpha")), InsertOutcome::Done);
    ASSERT_EQ(catalog.insert("app.thing:b", "beta", opening("app.thing:b", "Beta")), InsertOutcome::Done);
    ASSERT_EQ(catalog.insert("app.thing:a", "gamma", opening("app.thing:a", "Gamma")), InsertOutcome::Done);

    EXPECT_EQ(catalog.document_number("app.thing:a"), 0u);
    EXPECT_EQ(catalog.stats().next_document, 2u);
    EXPECT_EQ(catalog.stats().entries, 2u);
    EXPECT_TRUE(catalog.query_page("alpha", 0, 10, 10).results.empty());
    auto found = catalog.query_page("gamma", 0, 10, 10).results;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, "Gamma");
    // Postings now: beta (token + 2 grams) and gamma (token + 3 grams); characters only grow.
    EXPECT_EQ(catalog.stats().postings, 3u + 4u);
    EXPECT_EQ(catalog.stats().characters, 5u + 4u + 5u);
    EXPECT_EQ(catalog.stats().revision, 3u);
}

TEST(SearchCatalogInsert, CountersStopAtTheirMaximum)
{
    SearchCatalog catalog("Test", {.characters = max - 2, .postings = max - 1});
    ASSERT_EQ(catalog.insert("app.thing:a", "overlay", opening("app.thing:a")), InsertOutcome::Done);
    EXPECT_EQ(catalog.stats().characters, max);
    EXPECT_EQ(catalog.stats().postings, max);
}

TEST(SearchCatalogInsert, BatchEqualsOneByOne)
{
    // Enough entries to share the text work between threads; refusals and a
    // repeated key in the middle must come out as insertion in order gives them.
    std::vector<SearchCatalog::Pending> batch;
    for (int i = 0; i < 3000; ++i) {
        auto key = "app.thing:" + std::to_string(i % 2900);
        batch.push_back({key, "entry number " + std::to_string(i), opening(key, "Entry " + std::to_string(i)),
                         {.recency = i}});
    }
    batch[10].key = "";
    batch[20].result.target = "nothing";
    batch[30].key = "app.thing:other";
    SearchCatalog one_by_one("Test");
    std::vector<InsertOutcome> expected;
    for (auto const& p : batch) expected.push_back(one_by_one.insert(p.key, p.text, p.result, p.traits));
    SearchCatalog batched("Test");
    EXPECT_EQ(batched.insert_all(batch, 2), expected);
    EXPECT_EQ(expected[10], InsertOutcome::EmptyKey);
    EXPECT_EQ(expected[20], InsertOutcome::UnreadableTarget);
    EXPECT_EQ(expected[30], InsertOutcome::KeyNotTarget);

    auto a = one_by_one.stats(), b = batched.stats();
    EXPECT_EQ(a.entries, b.entries);
    EXPECT_EQ(a.postings, b.postings);
    EXPECT_EQ(a.revision, b.revision);
    EXPECT_EQ(a.characters, b.characters);
    EXPECT_EQ(one_by_one.document_number("app.thing:5"), batched.document_number("app.thing:5"));
    for (std::string query : {"entry 29", "number 2950", "entyr"})
        EXPECT_EQ(one_by_one.query_page(query, 0, 50, 50).results, batched.query_page(query, 0, 50, 50).results) << query;
    EXPECT_EQ(batched.result("app.thing:5")->title, "Entry 2905") << "the later entry for a repeated key";
}

TEST(SearchCatalogHandle, CopiesShareContents)
{
    SearchCatalog catalog("Shared");
    SearchCatalog copy = catalog;
    ASSERT_EQ(copy.insert("app.thing:a", "alpha", opening("app.thing:a")), InsertOutcome::Done);
    EXPECT_EQ(catalog.stats().entries, 1u);
    EXPECT_EQ(catalog.name(), "Shared");
}

TEST(SearchCatalogPaging, PagesCoverTheWindowOnceAndCursorsExpire)
{
    SearchCatalog catalog("Test");
    for (int i = 0; i < 30; ++i) {
        auto key = "app.thing:" + std::to_string(i);
        ASSERT_EQ(catalog.insert(key, "note " + std::to_string(i), opening(key, "Note " + std::to_string(i)),
                                 {.recency = i}),
                  InsertOutcome::Done);
    }
    std::vector<std::string> seen;
    auto page = catalog.query_page("note", 0, 25, 10);
    EXPECT_EQ(page.total, 25u);
    for (;;) {
        for (auto const& r : page.results) seen.push_back(r.title);
        if (!page.next) break;
        ASSERT_TRUE(catalog.cursor_is_current(*page.next));
        auto next = catalog.page_at(*page.next);
        ASSERT_TRUE(next);
        page = std::move(*next);
    }
    ASSERT_EQ(seen.size(), 25u);
    // Newest first within the rank.
    EXPECT_EQ(seen.front(), "Note 29");
    EXPECT_EQ(seen.back(), "Note 5");

    auto first = catalog.query_page("note", 0, 25, 10);
    ASSERT_TRUE(first.next);
    EXPECT_EQ(first.next->offset, 10u);
    ASSERT_EQ(catalog.insert("app.thing:new", "note new", opening("app.thing:new")), InsertOutcome::Done);
    EXPECT_FALSE(catalog.cursor_is_current(*first.next));
    EXPECT_FALSE(catalog.page_at(*first.next));

    // An offset past the window answers an empty last page.
    auto beyond = catalog.query_page("note", 40, 25, 10);
    EXPECT_TRUE(beyond.results.empty());
    EXPECT_FALSE(beyond.next);
}

TEST(SearchCatalogSuggestions, EmptyQueryAnswersThemInOrder)
{
    SearchCatalog catalog("Test");
    for (auto id : {"a", "b", "c"}) {
        auto key = std::string("app.thing:") + id;
        ASSERT_EQ(catalog.insert(key, id, opening(key, id)), InsertOutcome::Done);
    }
    EXPECT_TRUE(catalog.query_page("", 0, 10, 10).results.empty());
    auto revision = catalog.stats().revision;
    ASSERT_TRUE(catalog.set_suggestions({"app.thing:c", "app.thing:gone", "app.thing:a"}));
    EXPECT_EQ(catalog.stats().revision, revision + 1);
    auto page = catalog.query_page("   ", 0, 10, 10);
    ASSERT_EQ(page.results.size(), 2u);
    EXPECT_EQ(page.results[0].title, "c");
    EXPECT_EQ(page.results[1].title, "a");
    ASSERT_TRUE(catalog.set_suggestions({"app.thing:c", "app.thing:gone", "app.thing:a"}));
    EXPECT_EQ(catalog.stats().revision, revision + 1) << "the same list is no change";
}

} // namespace
