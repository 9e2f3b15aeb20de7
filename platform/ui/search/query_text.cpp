#include "ui/search/query_text.h"

#include "ui/search/normalize.h"

#include <algorithm>

namespace orvo_ui::search::provider {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The next piece of the query from `at`: up to white space, except inside quotes.
std::string_view next_piece(std::string_view query, std::size_t& at)
{
    while (at < query.size() && is_space(query[at])) ++at;
    std::size_t start = at;
    bool quoted = false;
    while (at < query.size() && (quoted || !is_space(query[at]))) {
        if (query[at] == '"') quoted = !quoted;
        ++at;
    }
    return query.substr(start, at - start);
}

std::string unquoted(std::string_view value)
{
    std::string out;
    for (char c : value)
        if (c != '"') out += c;
    return out;
}

std::vector<std::string_view> split_words(std::string_view words)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at <= words.size() && !words.empty()) {
        auto space = words.find(' ', at);
        if (space == std::string_view::npos) space = words.size();
        out.push_back(words.substr(at, space - at));
        at = space + 1;
    }
    return out;
}

} // namespace

ParsedQuery parse_query(std::string_view query, std::function<std::string(std::string_view)> const& facet_name)
{
    ParsedQuery parsed;
    std::string free_text;
    std::size_t at = 0;
    while (at < query.size()) {
        auto piece = next_piece(query, at);
        if (piece.empty()) break;
        auto colon = piece.find(':');
        std::string name = colon == std::string_view::npos || colon == 0 ? std::string() : facet_name(piece.substr(0, colon));
        if (name.empty()) {
            if (!free_text.empty()) free_text += ' ';
            free_text += piece;
            continue;
        }
        parsed.filters.push_back({name, word_sequence(normalize_search_text(unquoted(piece.substr(colon + 1))))});
    }
    parsed.words = word_sequence(normalize_search_text(free_text));
    return parsed;
}

bool words_begin(std::string_view wanted, std::string_view words)
{
    auto have = split_words(words);
    for (auto word : split_words(wanted))
        if (std::none_of(have.begin(), have.end(), [&](std::string_view w) { return w.starts_with(word); }))
            return false;
    return true;
}

} // namespace orvo_ui::search::provider
