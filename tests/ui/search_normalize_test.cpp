// The text rules of search: what text is reduced to, and the words and
// trigrams it is indexed under.

#include "ui/search/normalize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvo_ui::search::provider;

namespace {

struct Normalized {
    char const* what;
    std::string input;
    std::string expected;
};

TEST(SearchNormalize, Table)
{
    std::vector<Normalized> const cases = {
        {"ascii case", "Hello World", "hello world"},
        {"accents", "Café naïve résumé", "cafe naive resume"},
        {"decomposed accents", "Cafe\xCC\x81", "cafe"},
        {"german sharp s folds", "Straße", "strasse"},
        {"greek final sigma folds", "ΟΔΟΣ", "οδοσ"},
        {"full-width letters and digits", "ＡＢＣ１２３", "abc123"},
        {"ligature", "ﬁle", "file"},
        {"white space collapses", "  one \t two\n\nthree  ", "one two three"},
        {"unicode spaces", "a\u00A0b\u2003c\u3000d", "a b c d"},
        {"control characters separate", "a\x01" "b", "a b"},
        {"emoji kept", "ship it 🚀", "ship it 🚀"},
        {"emoji variation selector dropped", "❤️ love", "❤ love"},
        {"skin tone kept", "👍🏽", "👍🏽"},
        {"cjk untouched", "日本語", "日本語"},
        {"half-width katakana widened", "ｶﾀｶﾅ", "カタカナ"},
        {"invalid utf-8 replaced", std::string("ab\xFF" "cd"), "ab\xEF\xBF\xBD" "cd"},
        {"empty", "", ""},
        {"only spaces", " \n\t ", ""},
    };
    for (auto const& c : cases) EXPECT_EQ(normalize_search_text(c.input), c.expected) << c.what;
}

TEST(SearchNormalize, SameTextAnyFormMatches)
{
    // Whatever form a user types, it reduces to what the document's form reduces to.
    EXPECT_EQ(normalize_search_text("ÉCOLE"), normalize_search_text("école"));
    EXPECT_EQ(normalize_search_text("Ｒｏａｄｍａｐ"), normalize_search_text("roadmap"));
    EXPECT_EQ(normalize_search_text("São Paulo"), normalize_search_text("sao   paulo"));
}

TEST(SearchTokens, WordsSymbolsAndPunctuation)
{
    struct Case {
        std::string normalized;
        std::vector<std::string> tokens;
    };
    std::vector<Case> const cases = {
        {"ship it, ship it!", {"ship", "it"}},
        {"#general q3-roadmap", {"general", "q3", "roadmap"}},
        {"launch 🚀🚀 now", {"launch", "🚀", "now"}},
        {"don't", {"don", "t"}},
        {"日本語 テスト", {"日本語", "テスト"}},
        {"u_ana", {"u", "ana"}},
        {"", {}},
    };
    for (auto const& c : cases) EXPECT_EQ(index_tokens(c.normalized), c.tokens) << c.normalized;
}

TEST(SearchGrams, TrigramsOfEachWord)
{
    EXPECT_EQ(index_grams("overlay"), (std::vector<std::string>{"ove", "ver", "erl", "rla", "lay"}));
    // Words shorter than three characters give none; grams never cross a space.
    EXPECT_EQ(index_grams("go to bed"), (std::vector<std::string>{"bed"}));
    // Each gram once, multi-byte characters counted as one.
    EXPECT_EQ(index_grams("café café"), (std::vector<std::string>{"caf", "afé"}));
    EXPECT_EQ(index_grams("日本語です"), (std::vector<std::string>{"日本語", "本語で", "語です"}));
}

TEST(SearchGrams, LongTextKeepsFirstAppearanceOrder)
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "w" + std::to_string(1000 + i) + " ";
    auto grams = index_grams(normalize_search_text(text));
    ASSERT_FALSE(grams.empty());
    EXPECT_EQ(grams.front(), "w10");
    EXPECT_EQ(grams[1], "100");
    std::vector<std::string> sorted = grams;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "grams repeat";
}

TEST(SearchText, WordSequenceKeepsRepeats)
{
    EXPECT_EQ(word_sequence("#dev: ship, ship"), "dev ship ship");
    EXPECT_EQ(count_characters("añ🚀"), 3u);
}

} // namespace
