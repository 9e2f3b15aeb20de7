#pragma once

// The contents behind a SearchCatalog handle. Entries live in slots that are
// never reused; postings are sorted lists of slots, so the indexes stay small
// and a query can count over plain arrays.

#include "ui/search/catalog.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvo_ui::search::provider {

using Slot = std::uint32_t;
using Postings = std::vector<Slot>;

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// One facet name ("from", "in"): its distinct values and who carries each.
struct Facet {
    StringMap<std::uint32_t> ids;             // raw value → id
    std::vector<std::string> words;           // id → the value's words, normalized
    std::vector<Postings> postings;           // id → slots
};

struct FacetRef {
    std::uint32_t facet = 0;
    std::uint32_t value = 0;
    bool operator==(FacetRef const&) const = default;
};

struct Entry {
    std::string key;
    std::string normalized;
    std::vector<std::uint32_t> grams;  // gram ids
    std::vector<std::uint32_t> tokens; // token ids
    SearchResult result;
    std::uint64_t document = 0;
    std::optional<std::int64_t> recency;
    std::vector<FacetRef> facets;
};

// What ranking reads of every candidate, kept apart from the entries in plain
// arrays by slot, so a query walking many candidates stays in cache.
struct SlotRank {
    std::int64_t recency = 0; // max when the entry has none: those come first
    std::uint64_t document = 0;
    std::uint64_t title_offset = 0; // the title's words in the title arena
    std::uint32_t title_length = 0;
};

// An insertion's work that needs no lock.
struct PreparedEntry {
    std::string normalized;
    std::vector<std::uint64_t> gram_codes;
    std::vector<std::string> tokens;
    std::uint64_t characters = 0;
    std::string title_words;
    SearchResult result;
    EntryTraits traits;
};

struct SearchCatalogInner {
    mutable std::shared_mutex mutex;

    std::deque<Entry> entries; // by slot; a deque so entries (and their keys) never move
    std::unordered_map<std::string_view, Slot> slots; // key (viewing the entry's own) → slot
    std::unordered_map<std::uint64_t, Slot> documents; // document number → slot (and so key)

    std::unordered_map<std::uint64_t, std::uint32_t> gram_ids; // packed gram → id
    std::vector<Postings> gram_postings;
    StringMap<std::uint32_t> token_ids;
    std::vector<std::string> token_text;
    std::vector<Postings> token_postings;

    StringMap<std::uint32_t> facet_ids;
    std::vector<Facet> facets;

    std::vector<SlotRank> ranks;    // by slot
    std::string title_arena;        // every title's words (joined by spaces), back to back
    std::vector<std::string> suggestions;

    std::uint64_t next_document = 0;
    std::uint64_t characters = 0;
    std::uint64_t postings = 0;
    std::uint64_t revision = 0;

    // Token ids in text order, for prefix lookups; rebuilt by the first query after a change.
    mutable std::mutex sorted_mutex;
    mutable std::vector<std::uint32_t> sorted_tokens;
    mutable bool sorted_stale = true;

    // Steps after the write lock is taken. Caller holds it.
    InsertOutcome store(std::string_view key, PreparedEntry prepared);
    std::optional<Slot> slot_of(std::string_view key) const;
    std::vector<std::uint32_t> const& tokens_in_order() const;
    std::string_view title_words(Slot slot) const
    {
        auto const& rank = ranks[slot];
        return std::string_view(title_arena).substr(rank.title_offset, rank.title_length);
    }
};

// Takes the slot out of every posting list its entry is in. Caller holds the write lock.
void remove_postings(SearchCatalogInner& inner, Slot slot);

inline constexpr std::uint64_t counter_max = std::numeric_limits<std::uint64_t>::max();

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > counter_max - a ? counter_max : a + b; }

} // namespace orvo_ui::search::provider
