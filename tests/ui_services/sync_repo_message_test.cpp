#include "ui/sync/repo_message.h"

#include <gtest/gtest.h>

using namespace orvo_ui::sync;
using json = nlohmann::json;

TEST(SyncRepoMessage, RoundTripsEveryKindWeSend)
{
    RepoMessage join;
    join.type = RepoMessageType::Join;
    join.sender_id = "me";
    join.supported_protocol_versions = {"1"};

    RepoMessage sync;
    sync.type = RepoMessageType::Sync;
    sync.sender_id = "me";
    sync.target_id = "server";
    sync.document_id = "1Bhh3pU9gLXZiNDL6PEa1Gs9fh";
    sync.data = {0x42, 0, 1, 2, 255};

    RepoMessage ephemeral = sync;
    ephemeral.type = RepoMessageType::Ephemeral;
    ephemeral.count = 7;
    ephemeral.session_id = "s1";

    for (auto const& message : {join, sync, ephemeral}) {
        auto decoded = decode_repo_message(encode_repo_message(message));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->type, message.type);
        EXPECT_EQ(decoded->sender_id, message.sender_id);
        EXPECT_EQ(decoded->target_id, message.target_id);
        EXPECT_EQ(decoded->document_id, message.document_id);
        EXPECT_EQ(decoded->data, message.data);
        EXPECT_EQ(decoded->supported_protocol_versions, message.supported_protocol_versions);
        EXPECT_EQ(decoded->count, message.count);
        EXPECT_EQ(decoded->session_id, message.session_id);
    }
    // The wire form uses the repo's field names, data as a byte string.
    auto wire = json::from_cbor(encode_repo_message(sync));
    EXPECT_EQ(wire["type"], "sync");
    EXPECT_EQ(wire["documentId"], sync.document_id);
    EXPECT_TRUE(wire["data"].is_binary());
}

TEST(SyncRepoMessage, ReadsWhatTheServerSends)
{
    auto peer = json{{"type", "peer"}, {"senderId", "sync-server"}, {"targetId", "me"},
                     {"peerMetadata", {{"isEphemeral", false}}}, {"selectedProtocolVersion", "1"}};
    auto decoded = decode_repo_message(json::to_cbor(peer));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->type, RepoMessageType::Peer);
    EXPECT_EQ(decoded->selected_protocol_version, "1");
    EXPECT_EQ(decoded->peer_metadata["isEphemeral"], false);

    // A tagged byte string (tag 64, a typed array) reads as its bytes.
    std::vector<std::uint8_t> tagged = {0xa5, 0x64, 't', 'y', 'p', 'e', 0x64, 's', 'y', 'n', 'c',
                                        0x68, 's', 'e', 'n', 'd', 'e', 'r', 'I', 'd', 0x61, 's',
                                        0x68, 't', 'a', 'r', 'g', 'e', 't', 'I', 'd', 0x62, 'm', 'e',
                                        0x6a, 'd', 'o', 'c', 'u', 'm', 'e', 'n', 't', 'I', 'd', 0x61, 'd',
                                        0x64, 'd', 'a', 't', 'a', 0xd8, 0x40, 0x43, 1, 2, 3};
    auto read = decode_repo_message(tagged);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->data, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(SyncRepoMessage, RefusesMalformedMessages)
{
    std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {0xff},
        json::to_cbor(json::array({1, 2})),
        json::to_cbor(json{{"senderId", "s"}}),                                  // no type
        json::to_cbor(json{{"type", "gossip"}, {"senderId", "s"}}),              // unknown type
        json::to_cbor(json{{"type", "sync"}, {"senderId", "s"}, {"documentId", "d"}}), // no data
        json::to_cbor(json{{"type", "sync"}, {"senderId", "s"}, {"documentId", "d"}, {"data", "text"}}),
        json::to_cbor(json{{"type", 3}, {"senderId", "s"}}),
        {0xbf, 0x64, 't', 'y', 'p', 'e'}, // an indefinite map cut short
    };
    // Nesting deep enough to exhaust a recursive reader's stack.
    std::vector<std::uint8_t> deep(200'000, 0x81);
    deep.push_back(0x00);
    cases.push_back(deep);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_FALSE(decode_repo_message(cases[i])) << "case " << i;
}
