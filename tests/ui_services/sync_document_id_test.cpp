#include "ui/sync/document_id.h"

#include <gtest/gtest.h>

using namespace orvo_ui::sync;

namespace {

DocumentId from_hex(std::string_view hex)
{
    DocumentId id;
    for (std::size_t i = 0; i < id.bytes.size(); ++i)
        id.bytes[i] = std::uint8_t(std::stoi(std::string(hex.substr(2 * i, 2)), nullptr, 16));
    return id;
}

} // namespace

// URLs as automerge-repo's stringifyAutomergeUrl writes them for these ids.
TEST(SyncDocumentId, MatchesTheRepoUrls)
{
    struct Case {
        char const* hex;
        char const* url;
    } const cases[] = {
        {"00000000000000000000000000000000", "automerge:11111111111111114Ki9Gx"},
        {"000102030405060708090a0b0c0d0e0f", "automerge:1Bhh3pU9gLXZiNDL6PEa1Gs9fh"},
        {"fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0", "automerge:4ZrZFcjeYBUkRtGVJ2HXHtxQJmBs"},
        {"00000102030405060708090a0b0c0d0e", "automerge:113RdG935ESipHd59rhqUYMWa6"},
    };
    for (auto const& c : cases) {
        auto id = from_hex(c.hex);
        EXPECT_EQ(document_url(id), c.url);
        auto parsed = parse_document_url(c.url);
        ASSERT_TRUE(parsed) << c.url;
        EXPECT_EQ(*parsed, id);
    }
    auto fresh = random_document_id();
    EXPECT_EQ(*parse_document_url(document_url(fresh)), fresh);
    EXPECT_EQ(*parse_document_url("automerge:1Bhh3pU9gLXZiNDL6PEa1Gs9fh#3a1b"), from_hex("000102030405060708090a0b0c0d0e0f"));
}

TEST(SyncDocumentId, RefusesWhatIsNotAnId)
{
    for (char const* text : {
             "",
             "automerge:",
             "1Bhh3pU9gLXZiNDL6PEa1Gs9fh",               // no scheme
             "https://example.org/automerge:x",
             "automerge:1Bhh3pU9gLXZiNDL6PEa1Gs9fi",     // checksum broken
             "automerge:1Bhh3pU9gLXZiNDL6PEa1Gs9f0",     // '0' is not base58
             "automerge:1Bhh3pU9gLXZiN",                 // too short
             "automerge:1Bhh3pU9gLXZiNDL6PEa1Gs9fh1Bhh3pU9gLXZiNDL6PEa1Gs9fh",
             "automerge:1Bhh3pU9gLXZiNDL6PEa1Gs9fh ",
         })
        EXPECT_FALSE(parse_document_url(text)) << text;
}
