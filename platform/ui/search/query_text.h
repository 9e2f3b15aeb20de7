#pragma once

// A query as typed: free text, and "name:value" filters for the facet names a
// catalog knows. A value may be quoted to hold spaces (from:"Ana Lima").

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo_ui::search::provider {

struct QueryFilter {
    std::string name;  // as the catalog knows it
    std::string words; // the value's words, normalized and joined by spaces; empty: any value

    bool operator==(QueryFilter const&) const = default;
};

struct ParsedQuery {
    std::string words; // the free text's words, normalized and joined by spaces
    std::vector<QueryFilter> filters;

    bool operator==(ParsedQuery const&) const = default;
};

// `facet_name` answers the catalog's spelling of a name (names match without
// regard to ASCII case), or "" when it knows no such facet; such text stays free text.
ParsedQuery parse_query(std::string_view query, std::function<std::string(std::string_view)> const& facet_name);

// Whether every word of `wanted` begins some word of `words` (both as
// `word_sequence` gives them); an empty `wanted` matches anything.
bool words_begin(std::string_view wanted, std::string_view words);

} // namespace orvo_ui::search::provider
