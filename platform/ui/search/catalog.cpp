#include "ui/search/catalog.h"

#include "ui/search/catalog_inner.h"
#include "ui/search/normalize.h"

#include <algorithm>
#include <thread>

namespace orvo_ui::search::provider {

namespace {

// Adds `slot` to a sorted posting list; answers whether it was new there.
bool add_posting(Postings& list, Slot slot)
{
    if (list.empty() || list.back() < slot) {
        list.push_back(slot);
        return true;
    }
    auto at = std::lower_bound(list.begin(), list.end(), slot);
    if (at != list.end() && *at == slot) return false;
    list.insert(at, slot);
    return true;
}

bool drop_posting(Postings& list, Slot slot)
{
    auto at = std::lower_bound(list.begin(), list.end(), slot);
    if (at == list.end() || *at != slot) return false;
    list.erase(at);
    return true;
}

template <typename Map, typename Key>
std::uint32_t intern(Map& ids, Key const& key, std::size_t next)
{
    return ids.try_emplace(key, std::uint32_t(next)).first->second;
}

// The facet references `traits` would give, when every name and value is known already.
std::optional<std::vector<FacetRef>> known_facets(SearchCatalogInner const& inner, EntryTraits const& traits)
{
    std::vector<FacetRef> refs;
    for (auto const& [name, value] : traits.facets) {
        auto facet = inner.facet_ids.find(name);
        if (facet == inner.facet_ids.end()) return std::nullopt;
        auto id = inner.facets[facet->second].ids.find(value);
        if (id == inner.facets[facet->second].ids.end()) return std::nullopt;
        refs.push_back({facet->second, id->second});
    }
    return refs;
}

bool unchanged(SearchCatalogInner const& inner, Entry const& entry, PreparedEntry const& prepared)
{
    if (entry.normalized != prepared.normalized || !(entry.result == prepared.result)) return false;
    if (entry.recency != prepared.traits.recency) return false;
    auto refs = known_facets(inner, prepared.traits);
    return refs && *refs == entry.facets;
}

FacetRef intern_facet(SearchCatalogInner& inner, std::string const& name, std::string const& value)
{
    auto facet_id = intern(inner.facet_ids, name, inner.facets.size());
    if (facet_id == inner.facets.size()) inner.facets.emplace_back();
    auto& facet = inner.facets[facet_id];
    auto value_id = intern(facet.ids, value, facet.words.size());
    if (value_id == facet.words.size()) {
        facet.words.push_back(word_sequence(normalize_search_text(value)));
        facet.postings.emplace_back();
    }
    return {facet_id, value_id};
}

// Step 8 of an insertion: the entry's grams, tokens and facets point at its slot.
void add_postings(SearchCatalogInner& inner, Entry& entry, Slot slot, PreparedEntry const& prepared)
{
    auto count = [&](bool added) {
        if (added) inner.postings = saturating_add(inner.postings, 1);
    };
    entry.grams.clear();
    entry.grams.reserve(prepared.gram_codes.size());
    for (auto code : prepared.gram_codes) {
        auto id = intern(inner.gram_ids, code, inner.gram_postings.size());
        if (id == inner.gram_postings.size()) inner.gram_postings.emplace_back();
        entry.grams.push_back(id);
        count(add_posting(inner.gram_postings[id], slot));
    }
    entry.tokens.clear();
    entry.tokens.reserve(prepared.tokens.size());
    for (auto const& token : prepared.tokens) {
        auto id = intern(inner.token_ids, token, inner.token_postings.size());
        if (id == inner.token_postings.size()) {
            inner.token_postings.emplace_back();
            inner.token_text.push_back(token);
            inner.sorted_stale = true;
        }
        entry.tokens.push_back(id);
        count(add_posting(inner.token_postings[id], slot));
    }
    entry.facets.clear();
    for (auto const& [name, value] : prepared.traits.facets) {
        auto ref = intern_facet(inner, name, value);
        if (std::find(entry.facets.begin(), entry.facets.end(), ref) != entry.facets.end()) continue;
        entry.facets.push_back(ref);
        add_posting(inner.facets[ref.facet].postings[ref.value], slot);
    }
}

PreparedEntry prepare(std::string_view text, SearchResult result, EntryTraits traits)
{
    PreparedEntry prepared;
    prepared.normalized = normalize_search_text(text);
    prepared.gram_codes = index_gram_codes(prepared.normalized);
    prepared.tokens = index_tokens(prepared.normalized);
    prepared.characters = count_characters(prepared.normalized);
    prepared.title_words = word_sequence(normalize_search_text(result.title));
    prepared.result = std::move(result);
    prepared.traits = std::move(traits);
    return prepared;
}

// Steps 1 and 2 of an insertion: the key must be the resource of the result's action.
std::optional<InsertOutcome> check_key(std::string_view key, SearchResult const& result)
{
    if (key.empty()) return InsertOutcome::EmptyKey;
    auto address = result.action_address();
    if (!address) return InsertOutcome::UnreadableTarget;
    if (key != address->resource) return InsertOutcome::KeyNotTarget;
    return std::nullopt;
}

} // namespace

void remove_postings(SearchCatalogInner& inner, Slot slot)
{
    auto& entry = inner.entries[slot];
    auto uncount = [&](bool removed) {
        if (removed && inner.postings != counter_max && inner.postings > 0) --inner.postings;
    };
    for (auto id : entry.grams) uncount(drop_posting(inner.gram_postings[id], slot));
    for (auto id : entry.tokens) uncount(drop_posting(inner.token_postings[id], slot));
    for (auto ref : entry.facets) drop_posting(inner.facets[ref.facet].postings[ref.value], slot);
}

std::optional<Slot> SearchCatalogInner::slot_of(std::string_view key) const
{
    auto found = slots.find(key);
    if (found == slots.end()) return std::nullopt;
    return found->second;
}

InsertOutcome SearchCatalogInner::store(std::string_view key, PreparedEntry prepared)
{
    auto existing = slot_of(key);
    if (existing && unchanged(*this, entries[*existing], prepared)) return InsertOutcome::Done;
    if (revision == counter_max) return InsertOutcome::RevisionExhausted;
    Slot slot;
    if (!existing) {
        if (next_document == counter_max || entries.size() >= std::numeric_limits<Slot>::max())
            return InsertOutcome::DocumentNumbersExhausted;
        slot = Slot(entries.size());
        auto& entry = entries.emplace_back();
        entry.key = std::string(key);
        entry.document = next_document++;
        documents.emplace(entry.document, slot);
        slots.emplace(std::string_view(entry.key), slot);
    } else {
        slot = *existing;
        remove_postings(*this, slot);
    }
    auto& entry = entries[slot];
    add_postings(*this, entry, slot, prepared);
    characters = saturating_add(characters, prepared.characters);
    entry.normalized = std::move(prepared.normalized);
    entry.result = std::move(prepared.result);
    entry.recency = prepared.traits.recency;
    if (ranks.size() <= slot) ranks.resize(slot + 1);
    auto& rank = ranks[slot];
    rank.recency = entry.recency.value_or(std::numeric_limits<std::int64_t>::max());
    rank.document = entry.document;
    // A replaced entry's old title stays in the arena unused; replacements are rare.
    if (std::string_view(title_arena).substr(rank.title_offset, rank.title_length) != prepared.title_words) {
        rank.title_offset = title_arena.size();
        rank.title_length = std::uint32_t(prepared.title_words.size());
        title_arena += prepared.title_words;
    }
    ++revision;
    return InsertOutcome::Done;
}

std::vector<std::uint32_t> const& SearchCatalogInner::tokens_in_order() const
{
    std::lock_guard lock(sorted_mutex);
    if (sorted_stale) {
        sorted_tokens.resize(token_text.size());
        for (std::uint32_t i = 0; i < sorted_tokens.size(); ++i) sorted_tokens[i] = i;
        std::sort(sorted_tokens.begin(), sorted_tokens.end(),
                  [&](auto a, auto b) { return token_text[a] < token_text[b]; });
        sorted_stale = false;
    }
    return sorted_tokens;
}

SearchCatalog::SearchCatalog(std::string name) : SearchCatalog(std::move(name), CatalogCounters{}) {}

SearchCatalog::SearchCatalog(std::string name, CatalogCounters start)
    : m_name(std::make_shared<std::string const>(std::move(name))), m_inner(std::make_shared<SearchCatalogInner>())
{
    m_inner->next_document = start.next_document;
    m_inner->characters = start.characters;
    m_inner->postings = start.postings;
    m_inner->revision = start.revision;
}

InsertOutcome SearchCatalog::insert(std::string_view key, std::string_view text, SearchResult result,
                                    EntryTraits traits)
{
    if (auto refused = check_key(key, result)) return *refused;
    auto prepared = prepare(text, std::move(result), std::move(traits));
    std::unique_lock lock(m_inner->mutex);
    return m_inner->store(key, std::move(prepared));
}

std::vector<InsertOutcome> SearchCatalog::insert_all(std::vector<Pending> entries, unsigned threads)
{
    std::vector<InsertOutcome> outcomes(entries.size(), InsertOutcome::Done);
    std::vector<std::optional<PreparedEntry>> prepared(entries.size());
    auto work = [&](std::size_t begin, std::size_t end) {
        for (auto i = begin; i < end; ++i) {
            auto& e = entries[i];
            if (auto refused = check_key(e.key, e.result)) outcomes[i] = *refused;
            else prepared[i] = prepare(e.text, std::move(e.result), std::move(e.traits));
        }
    };
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(entries.size() / 1024 + 1)));
    std::vector<std::thread> helpers;
    std::size_t const share = entries.size() / threads;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work, t * share, t + 1 == threads ? entries.size() : (t + 1) * share);
    work(0, threads > 1 ? share : entries.size());
    for (auto& helper : helpers) helper.join();

    std::unique_lock lock(m_inner->mutex);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (prepared[i]) outcomes[i] = m_inner->store(entries[i].key, std::move(*prepared[i]));
    return outcomes;
}

bool SearchCatalog::set_suggestions(std::vector<std::string> keys)
{
    std::unique_lock lock(m_inner->mutex);
    if (keys == m_inner->suggestions) return true;
    if (m_inner->revision == counter_max) return false;
    m_inner->suggestions = std::move(keys);
    ++m_inner->revision;
    return true;
}

bool SearchCatalog::cursor_is_current(SearchCursor const& cursor) const
{
    std::shared_lock lock(m_inner->mutex);
    return cursor.revision == m_inner->revision;
}

std::optional<SearchPage> SearchCatalog::page_at(SearchCursor const& cursor) const
{
    if (!cursor_is_current(cursor)) return std::nullopt;
    auto page = query_page(cursor.query, cursor.offset, cursor.window, cursor.page_size);
    // A change between the check and the query would mix two states.
    if (page.revision != cursor.revision) return std::nullopt;
    return page;
}

std::optional<std::uint64_t> SearchCatalog::document_number(std::string_view key) const
{
    std::shared_lock lock(m_inner->mutex);
    auto slot = m_inner->slot_of(key);
    if (!slot) return std::nullopt;
    return m_inner->entries[*slot].document;
}

std::optional<std::string> SearchCatalog::key_of(std::uint64_t document_number) const
{
    std::shared_lock lock(m_inner->mutex);
    auto found = m_inner->documents.find(document_number);
    if (found == m_inner->documents.end()) return std::nullopt;
    return m_inner->entries[found->second].key;
}

std::optional<SearchResult> SearchCatalog::result(std::string_view key) const
{
    std::shared_lock lock(m_inner->mutex);
    auto slot = m_inner->slot_of(key);
    if (!slot) return std::nullopt;
    return m_inner->entries[*slot].result;
}

} // namespace orvo_ui::search::provider
