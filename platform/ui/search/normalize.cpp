#include "ui/search/normalize.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace orvo_ui::search::provider {

namespace {

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter>;

// ASCII is classified without the Unicode tables: most text is ASCII.
bool is_ascii_separator(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }
bool is_ascii_word(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool is_separator(gunichar c)
{
    if (c < 0x80) return is_ascii_separator(char(c));
    return g_unichar_isspace(c) || g_unichar_type(c) == G_UNICODE_CONTROL;
}

bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Appends `c`, turning separators into one space between words.
class Collapser {
public:
    explicit Collapser(std::string& out) : m_out(out) {}
    void separator() { m_pending = !m_out.empty(); }
    void append(std::string_view piece)
    {
        if (m_pending) m_out += ' ';
        m_pending = false;
        m_out += piece;
    }

private:
    std::string& m_out;
    bool m_pending = false;
};

// Plain ASCII needs no Unicode tables: NFKC leaves it alone and case folding is lowering.
std::string normalize_ascii(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    Collapser collapse(out);
    for (char c : text) {
        if (is_ascii_separator(c)) {
            collapse.separator();
            continue;
        }
        char lowered = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        collapse.append(std::string_view(&lowered, 1));
    }
    return out;
}

std::string normalize_unicode(std::string_view text)
{
    GString_ valid(g_utf8_make_valid(text.data(), gssize(text.size())));
    GString_ compatible(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_NFKC));
    if (!compatible) return {};
    GString_ folded(g_utf8_casefold(compatible.get(), -1));
    // Decomposed, the diacritics are marks of their own that can be left out.
    GString_ decomposed(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFD));
    std::string stripped;
    for (gchar const* p = decomposed.get(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (g_unichar_type(c) == G_UNICODE_NON_SPACING_MARK) continue;
        stripped.append(p, std::size_t(g_utf8_next_char(p) - p));
    }
    GString_ composed(g_utf8_normalize(stripped.c_str(), gssize(stripped.size()), G_NORMALIZE_NFKC));
    std::string out;
    out.reserve(stripped.size());
    Collapser collapse(out);
    for (gchar const* p = composed.get(); *p; p = g_utf8_next_char(p)) {
        if (is_separator(g_utf8_get_char(p))) collapse.separator();
        else collapse.append(std::string_view(p, std::size_t(g_utf8_next_char(p) - p)));
    }
    return out;
}

bool is_word_character(gunichar c)
{
    if (c < 0x80) return is_ascii_word(char(c));
    switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER: return true;
    default: return false;
    }
}

// Emoji and other pictographs; modifiers such as skin tones only separate.
bool is_symbol_word(gunichar c) { return c >= 0x80 && g_unichar_type(c) == G_UNICODE_OTHER_SYMBOL; }

// Calls `word(begin, end)` for each word of normalized text, in order.
template <typename F>
void for_each_word(std::string_view text, F&& word)
{
    std::size_t i = 0, start = std::string_view::npos;
    while (i < text.size()) {
        auto const* p = text.data() + i;
        gunichar c = static_cast<unsigned char>(*p) < 0x80 ? gunichar(*p) : g_utf8_get_char_validated(p, gssize(text.size() - i));
        std::size_t len = static_cast<unsigned char>(*p) < 0x80 ? 1 : std::size_t(g_utf8_next_char(p) - p);
        if (c == gunichar(-1) || c == gunichar(-2)) c = 0xFFFD, len = 1;
        if (is_word_character(c)) {
            if (start == std::string_view::npos) start = i;
        } else {
            if (start != std::string_view::npos) word(text.substr(start, i - start));
            start = std::string_view::npos;
            if (is_symbol_word(c)) word(text.substr(i, len));
        }
        i += len;
    }
    if (start != std::string_view::npos) word(text.substr(start));
}

template <typename T>
void push_distinct(std::vector<T>& out, T value)
{
    if (std::find(out.begin(), out.end(), value) == out.end()) out.push_back(std::move(value));
}

} // namespace

std::string normalize_search_text(std::string_view text)
{
    return is_ascii(text) ? normalize_ascii(text) : normalize_unicode(text);
}

std::vector<std::string> index_tokens(std::string_view normalized)
{
    // Views into `normalized`, which outlives this call.
    std::vector<std::string_view> words;
    std::unordered_set<std::string_view> seen;
    for_each_word(normalized, [&](std::string_view word) {
        // Short lists are cheaper to search than to hash.
        if (words.size() < 32) {
            if (std::find(words.begin(), words.end(), word) != words.end()) return;
        } else {
            if (seen.empty()) seen.insert(words.begin(), words.end());
            if (!seen.insert(word).second) return;
        }
        words.push_back(word);
    });
    return std::vector<std::string>(words.begin(), words.end());
}

std::string word_sequence(std::string_view normalized)
{
    std::string out;
    out.reserve(normalized.size());
    for_each_word(normalized, [&](std::string_view word) {
        if (!out.empty()) out += ' ';
        out += word;
    });
    return out;
}

std::vector<std::uint64_t> index_gram_codes(std::string_view normalized)
{
    std::vector<std::uint64_t> codes;
    for_each_word(normalized, [&](std::string_view word) {
        std::uint64_t window = 0;
        int filled = 0;
        for (auto const* p = word.data(); p < word.data() + word.size(); p = g_utf8_next_char(p)) {
            window = ((window << 21) | g_utf8_get_char(p)) & ((std::uint64_t(1) << 63) - 1);
            if (++filled >= 3) codes.push_back(window);
        }
    });
    // Distinct, keeping first appearances: small lists are cheaper to search than to hash.
    std::vector<std::uint64_t> distinct;
    distinct.reserve(codes.size());
    if (codes.size() <= 64) {
        for (auto code : codes) push_distinct(distinct, code);
        return distinct;
    }
    std::vector<std::uint64_t> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    std::vector<bool> taken(sorted.size());
    for (auto code : codes) {
        auto at = std::size_t(std::lower_bound(sorted.begin(), sorted.end(), code) - sorted.begin());
        if (!taken[at]) distinct.push_back(code), taken[at] = true;
    }
    return distinct;
}

std::string gram_text(std::uint64_t code)
{
    std::string out;
    for (int shift = 42; shift >= 0; shift -= 21) {
        gchar buffer[6];
        auto length = g_unichar_to_utf8(gunichar((code >> shift) & 0x1FFFFF), buffer);
        out.append(buffer, std::size_t(length));
    }
    return out;
}

std::vector<std::string> index_grams(std::string_view normalized)
{
    std::vector<std::string> grams;
    for (auto code : index_gram_codes(normalized)) grams.push_back(gram_text(code));
    return grams;
}

std::uint64_t count_characters(std::string_view text)
{
    return std::uint64_t(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace orvo_ui::search::provider
