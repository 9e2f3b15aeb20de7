#pragma once

// The text rules of search: what a text is reduced to before it is indexed or
// compared, and the words and trigrams it is indexed under.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo_ui::search::provider {

// Compatibility forms folded (NFKC: full-width letters, ligatures), case folded,
// diacritics and other non-spacing marks removed, white space and control
// characters collapsed into single spaces, ends trimmed. Bytes that are not
// UTF-8 are replaced first.
std::string normalize_search_text(std::string_view text);

// Words of normalized text, each once, in order of first appearance: runs of
// letters, marks and digits; every other symbol (emoji, mostly) is a word of
// its own; punctuation and spaces separate.
std::vector<std::string> index_tokens(std::string_view normalized);

// Every word of normalized text, repeats kept, joined by single spaces: what
// ranking compares a title and a query by.
std::string word_sequence(std::string_view normalized);

// Distinct character trigrams of each word of normalized text, in order of
// first appearance. Words shorter than three characters give none.
std::vector<std::string> index_grams(std::string_view normalized);

// The same trigrams packed into 63 bits (three 21-bit code points), for the
// catalog's indexes; `gram_text` turns one back into text.
std::vector<std::uint64_t> index_gram_codes(std::string_view normalized);
std::string gram_text(std::uint64_t code);

// Number of characters (code points) of valid UTF-8.
std::uint64_t count_characters(std::string_view text);

} // namespace orvo_ui::search::provider
