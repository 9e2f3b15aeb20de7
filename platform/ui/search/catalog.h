#pragma once

// The framework's indexed store of search results. A `SearchCatalog` is a
// cheap handle: copies share the same contents, which a reader-writer lock
// guards, so a provider can answer from any thread while it is being filled.

#include "ui/search/search_result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvo_ui::search::provider {

struct SearchCatalogInner;

// What an insertion did; the refusals keep their stable numbers.
enum class InsertOutcome : std::uint8_t {
    EmptyKey = 0,
    UnreadableTarget = 1,         // the result's target is not an action address
    KeyNotTarget = 2,             // the key is not the resource address of that action
    RevisionExhausted = 3,
    DocumentNumbersExhausted = 4,
    Done = 0xFF,
};

// What an entry offers besides its text and result.
struct EntryTraits {
    // Larger is newer; within a rank, newer entries come first and entries
    // without a time before all others.
    std::optional<std::int64_t> recency;
    // (name, value) pairs: "name:value" in a query keeps only entries with a
    // value of that name whose words begin with the words given.
    std::vector<std::pair<std::string, std::string>> facets;

    bool operator==(EntryTraits const&) const = default;
};

// Where a catalog's counters start; a new catalog starts at zero.
struct CatalogCounters {
    std::uint64_t next_document = 0;
    std::uint64_t characters = 0;
    std::uint64_t postings = 0;
    std::uint64_t revision = 0;
};

struct SearchStats {
    std::uint64_t entries = 0;
    std::uint64_t grams = 0;  // distinct
    std::uint64_t tokens = 0; // distinct
    std::uint64_t postings = 0;
    std::uint64_t characters = 0;
    std::uint64_t next_document = 0;
    std::uint64_t revision = 0;
    std::uint64_t approximate_bytes = 0; // what the contents occupy, estimated from their sizes
};

// Where the next page of a query starts. Valid while the catalog's revision is unchanged.
struct SearchCursor {
    std::uint64_t revision = 0;
    std::string query;
    std::uint64_t offset = 0;
    std::uint64_t window = 0;
    std::uint64_t page_size = 0;

    bool operator==(SearchCursor const&) const = default;
};

struct SearchPage {
    std::vector<SearchResult> results;
    std::uint64_t total = 0;           // ranked results within the window
    std::optional<SearchCursor> next;  // absent on the last page
    std::uint64_t revision = 0;        // of the catalog the page was ranked in
};

class SearchCatalog {
public:
    explicit SearchCatalog(std::string name);
    SearchCatalog(std::string name, CatalogCounters start);

    std::string const& name() const { return *m_name; }

    // Indexes `text` under `key`, replacing what the key held. The key must be
    // the resource address of the result's action.
    InsertOutcome insert(std::string_view key, std::string_view text, SearchResult result, EntryTraits traits = {});

    struct Pending {
        std::string key;
        std::string text;
        SearchResult result;
        EntryTraits traits;
    };
    // Inserts each entry in order, with the outcomes `insert` would give one by one;
    // the text work of the entries is shared among `threads` threads first.
    std::vector<InsertOutcome> insert_all(std::vector<Pending> entries, unsigned threads = 2);

    // What an empty query answers, in this order; keys without an entry are skipped.
    // Raises the revision when the list changes; false when the revision is exhausted.
    bool set_suggestions(std::vector<std::string> keys);

    // Ranks the results for `query` and answers those from `offset` on, at most
    // `page_size` of them, never reaching past the first `window` results.
    //
    // Ranks, best first: the title equals the query; the title begins with it;
    // a later word of the title begins with it; every word of the query begins
    // a word of the entry; the entry shares most of the query's trigrams (more
    // shared first). Within a rank, newer entries first, then insertion order.
    SearchPage query_page(std::string_view query, std::uint64_t offset, std::uint64_t window,
                          std::uint64_t page_size) const;
    // The page a cursor points at, or nothing when the catalog changed since.
    std::optional<SearchPage> page_at(SearchCursor const& cursor) const;
    bool cursor_is_current(SearchCursor const& cursor) const;

    SearchStats stats() const;
    std::optional<std::uint64_t> document_number(std::string_view key) const;
    std::optional<std::string> key_of(std::uint64_t document_number) const;
    std::optional<SearchResult> result(std::string_view key) const;

private:
    std::shared_ptr<std::string const> m_name;
    std::shared_ptr<SearchCatalogInner> m_inner;
};

} // namespace orvo_ui::search::provider
