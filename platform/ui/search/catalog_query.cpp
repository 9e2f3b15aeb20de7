// Ranking and paging. A query counts over plain arrays indexed by slot, so its
// cost follows the posting lists it touches rather than the catalog's size.

#include "ui/search/catalog.h"

#include "ui/search/catalog_inner.h"
#include "ui/search/normalize.h"
#include "ui/search/query_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace orvo_ui::search::provider {

namespace {

constexpr std::size_t max_query_words = 32;
constexpr std::size_t max_query_filters = 8;

enum Rank : std::uint8_t {
    TitleEqual = 1,
    TitlePrefix,
    TitleWordPrefix,
    AllWords,
    Trigrams,
    Unranked = 0xFF,
};

struct Candidate {
    std::uint8_t rank;
    std::uint16_t shared_grams;
    std::int64_t recency; // max when the entry has none: those come first
    std::uint64_t document;
    Slot slot;
};

bool better(Candidate const& a, Candidate const& b)
{
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.shared_grams != b.shared_grams) return a.shared_grams > b.shared_grams;
    if (a.recency != b.recency) return a.recency > b.recency;
    return a.document < b.document;
}

std::vector<std::string_view> distinct_words(std::string_view words)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < words.size() && out.size() < max_query_words) {
        auto space = std::min(words.find(' ', at), words.size());
        auto word = words.substr(at, space - at);
        if (std::find(out.begin(), out.end(), word) == out.end()) out.push_back(word);
        at = space + 1;
    }
    return out;
}

// Calls `visit(slot)` for each posting of every token that begins with `prefix`.
template <typename F>
void for_prefix_postings(SearchCatalogInner const& inner, std::string_view prefix, F&& visit)
{
    auto const& order = inner.tokens_in_order();
    auto first = std::lower_bound(order.begin(), order.end(), prefix,
                                  [&](std::uint32_t id, std::string_view p) { return std::string_view(inner.token_text[id]).compare(p) < 0; });
    for (auto it = first; it != order.end() && std::string_view(inner.token_text[*it]).starts_with(prefix); ++it)
        for (auto slot : inner.token_postings[*it]) visit(slot);
}

class Ranking {
public:
    explicit Ranking(SearchCatalogInner const& inner) : m_inner(inner), m_rank(inner.entries.size(), Unranked) {}

    // Entries in which every query word begins a word.
    void match_words(std::vector<std::string_view> const& words)
    {
        std::vector<std::uint8_t> hits(m_inner.entries.size(), 0);
        for (std::size_t i = 0; i < words.size(); ++i)
            for_prefix_postings(m_inner, words[i], [&](Slot slot) {
                if (hits[slot] == i) hits[slot] = std::uint8_t(i + 1);
            });
        for_prefix_postings(m_inner, words.back(), [&](Slot slot) {
            if (hits[slot] == words.size() && m_rank[slot] == Unranked && allowed(slot)) add(slot, AllWords, 0);
        });
    }

    // Entries sharing enough of the query's trigrams (typos, words found inside words).
    void match_trigrams(std::string_view words)
    {
        auto codes = index_gram_codes(words);
        if (codes.empty()) return;
        std::size_t need = codes.size() <= 2 ? codes.size() : std::size_t(std::ceil(codes.size() * 0.6));
        std::vector<std::uint16_t> shared(m_inner.entries.size(), 0);
        std::vector<Slot> reached;
        for (auto code : codes) {
            auto id = m_inner.gram_ids.find(code);
            if (id == m_inner.gram_ids.end()) continue;
            for (auto slot : m_inner.gram_postings[id->second])
                if (++shared[slot] == need) reached.push_back(slot);
        }
        for (auto slot : reached)
            if (m_rank[slot] == Unranked && allowed(slot)) add(slot, Trigrams, shared[slot]);
    }

    // Refines the word matches by how the title reads against the query.
    void rank_titles(std::string_view words)
    {
        std::string inner_word = " " + std::string(words);
        for (auto& c : m_found) {
            if (c.rank != AllWords) continue;
            auto const title = m_inner.title_words(c.slot);
            if (title == words) c.rank = TitleEqual;
            else if (title.starts_with(words)) c.rank = TitlePrefix;
            else if (title.find(inner_word) != std::string::npos) c.rank = TitleWordPrefix;
        }
    }

    void narrow(std::vector<QueryFilter> const& filters)
    {
        if (filters.empty()) return;
        m_allowed.assign(m_inner.entries.size(), 0);
        m_filters = std::min(filters.size(), max_query_filters);
        for (std::size_t i = 0; i < m_filters; ++i) {
            auto const& filter = filters[i];
            auto const& facet = m_inner.facets[m_inner.facet_ids.find(filter.name)->second];
            for (std::size_t value = 0; value < facet.words.size(); ++value) {
                if (!words_begin(filter.words, facet.words[value])) continue;
                for (auto slot : facet.postings[value])
                    if (m_allowed[slot] == i) ++m_allowed[slot];
            }
        }
    }

    // Every entry the filters let through, for a query of filters alone.
    void match_filters()
    {
        for (Slot slot = 0; slot < m_allowed.size(); ++slot)
            if (allowed(slot)) add(slot, AllWords, 0);
    }

    // Suggestions keep the order they were given in.
    void add_in_order(std::vector<Slot> const& slots)
    {
        for (auto slot : slots)
            if (m_rank[slot] == Unranked) add(slot, 0, 0);
    }

    std::vector<Candidate>& found() { return m_found; }

private:
    bool allowed(Slot slot) const { return m_filters == 0 || m_allowed[slot] == m_filters; }
    void add(Slot slot, std::uint8_t rank, std::uint16_t shared)
    {
        m_rank[slot] = rank;
        auto const& info = m_inner.ranks[slot];
        m_found.push_back({rank, shared, info.recency, info.document, slot});
    }

    SearchCatalogInner const& m_inner;
    std::vector<std::uint8_t> m_rank;
    std::vector<std::uint8_t> m_allowed;
    std::size_t m_filters = 0;
    std::vector<Candidate> m_found;
};

std::string known_facet(SearchCatalogInner const& inner, std::string_view name)
{
    std::string lowered(name);
    for (auto& c : lowered) c = char(std::tolower(static_cast<unsigned char>(c)));
    return inner.facet_ids.contains(lowered) ? lowered : std::string();
}

std::vector<Slot> suggested_slots(SearchCatalogInner const& inner)
{
    std::vector<Slot> slots;
    for (auto const& key : inner.suggestions)
        if (auto slot = inner.slot_of(key)) slots.push_back(*slot);
    return slots;
}

} // namespace

SearchPage SearchCatalog::query_page(std::string_view query, std::uint64_t offset, std::uint64_t window,
                                     std::uint64_t page_size) const
{
    std::shared_lock lock(m_inner->mutex);
    auto const& inner = *m_inner;
    auto parsed = parse_query(query, [&](std::string_view name) { return known_facet(inner, name); });
    Ranking ranking(inner);
    ranking.narrow(parsed.filters);
    auto words = distinct_words(parsed.words);
    bool const suggestions = words.empty() && parsed.filters.empty();
    if (words.empty() && parsed.filters.empty()) {
        ranking.add_in_order(suggested_slots(inner));
    } else if (words.empty()) {
        ranking.match_filters();
    } else {
        ranking.match_words(words);
        ranking.rank_titles(parsed.words);
        ranking.match_trigrams(parsed.words);
    }

    auto& found = ranking.found();
    std::uint64_t const total = std::min<std::uint64_t>(found.size(), window);
    std::uint64_t const begin = std::min(offset, total);
    std::uint64_t const end = begin + std::min(page_size, total - begin);
    if (!suggestions) std::partial_sort(found.begin(), found.begin() + std::ptrdiff_t(end), found.end(), better);
    SearchPage page;
    page.total = total;
    page.revision = inner.revision;
    for (auto i = begin; i < end; ++i) page.results.push_back(inner.entries[found[i].slot].result);
    if (end < total) page.next = SearchCursor{inner.revision, std::string(query), end, window, page_size};
    return page;
}

SearchStats SearchCatalog::stats() const
{
    std::shared_lock lock(m_inner->mutex);
    auto const& inner = *m_inner;
    SearchStats stats;
    stats.entries = inner.entries.size();
    stats.grams = inner.gram_postings.size();
    stats.tokens = inner.token_postings.size();
    stats.postings = inner.postings;
    stats.characters = inner.characters;
    stats.next_document = inner.next_document;
    stats.revision = inner.revision;

    auto text = [](std::string const& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; };
    std::uint64_t bytes = inner.entries.size() * sizeof(Entry);
    for (auto const& e : inner.entries) {
        bytes += text(e.key) + text(e.normalized) + text(e.result.title) + text(e.result.group)
            + text(e.result.target) + (e.result.detail ? text(*e.result.detail) : 0)
            + (e.result.subtitle ? text(*e.result.subtitle) : 0) + e.grams.capacity() * 4 + e.tokens.capacity() * 4
            + e.facets.capacity() * sizeof(FacetRef);
    }
    // Hash maps: a node per element plus the bucket array.
    bytes += inner.ranks.capacity() * sizeof(SlotRank) + inner.title_arena.capacity();
    bytes += inner.slots.size() * 32 + inner.slots.bucket_count() * 8;
    bytes += inner.documents.size() * 32 + inner.documents.bucket_count() * 8;
    bytes += inner.gram_ids.size() * 32 + inner.gram_ids.bucket_count() * 8;
    bytes += inner.token_ids.size() * (sizeof(std::string) + 32) + inner.token_ids.bucket_count() * 8;
    for (auto const& p : inner.gram_postings) bytes += sizeof(Postings) + p.capacity() * sizeof(Slot);
    for (auto const& p : inner.token_postings) bytes += sizeof(Postings) + p.capacity() * sizeof(Slot);
    for (auto const& t : inner.token_text) bytes += sizeof(std::string) + text(t);
    for (auto const& f : inner.facets) {
        bytes += f.ids.size() * (sizeof(std::string) + 32) + f.ids.bucket_count() * 8;
        for (auto const& p : f.postings) bytes += sizeof(Postings) + p.capacity() * sizeof(Slot);
        for (auto const& w : f.words) bytes += sizeof(std::string) + text(w);
    }
    stats.approximate_bytes = bytes;
    return stats;
}

} // namespace orvo_ui::search::provider
