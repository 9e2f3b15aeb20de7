// The sync protocol between two of our documents, its encodings, and the
// messages it must refuse. The npm package's side is checked in tests/interop.

#include "crdt/bloom_filter.h"
#include "crdt/chunk.h"
#include "crdt/leb128.h"
#include "crdt/sync.h"

#include <gtest/gtest.h>

#include <random>

using namespace crdt;

namespace {

ActorId actor(std::string const& hex) { return *ActorId::from_hex(hex); }

ChangeHash hash_of(std::uint32_t n)
{
    std::vector<std::uint8_t> bytes(4);
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
    return chunk_hash(ChunkType::Change, bytes);
}

void add_messages(Document& doc, std::string const& who, int count)
{
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(doc.put(ROOT, who + std::to_string(i), std::string("message ") + std::to_string(i)));
        // A fixed time keeps the change hashes, and with them the Bloom
        // filters' false positives and the number of rounds, the same every run.
        doc.commit({ std::nullopt, 1'700'000'000 + i });
    }
}

// One side of a connection: a document and its state for the other side.
struct Peer {
    Document& doc;
    SyncState state;
};

struct SyncRun {
    int messages = 0;
    std::size_t bytes = 0;
};

// Exchanges messages until neither side has anything to say. `wire` may
// rewrite each message in transit.
SyncRun sync(Peer& a, Peer& b, std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> const& wire = {})
{
    SyncRun run;
    for (int round = 0; round < 100; ++round) {
        bool quiet = true;
        for (auto [from, to] : { std::pair{ &a, &b }, std::pair{ &b, &a } }) {
            auto message = generate_sync_message(from->doc, from->state);
            if (!message)
                continue;
            quiet = false;
            ++run.messages;
            run.bytes += message->size();
            auto delivered = wire ? wire(std::move(*message)) : std::move(*message);
            auto received = receive_sync_message(to->doc, to->state, delivered);
            EXPECT_TRUE(received) << received.error();
        }
        if (quiet)
            return run;
    }
    ADD_FAILURE() << "sync did not settle";
    return run;
}

std::vector<std::string> keys_of(Document const& doc) { return doc.keys(ROOT); }

TEST(BloomFilter, HoldsEveryHashAndFewOthers)
{
    std::vector<ChangeHash> hashes;
    for (std::uint32_t i = 0; i < 2000; ++i)
        hashes.push_back(hash_of(i));
    BloomFilter filter(hashes);
    for (auto const& hash : hashes)
        EXPECT_TRUE(filter.contains(hash));
    int false_positives = 0;
    for (std::uint32_t i = 2000; i < 12000; ++i)
        false_positives += filter.contains(hash_of(i)) ? 1 : 0;
    // 10 bits per entry and 7 probes: about 1 %.
    EXPECT_LT(false_positives, 250);

    auto encoded = filter.encode();
    EXPECT_EQ(encoded.size(), 3u + 2000 * 10 / 8 + 1); // uLEB 2000 takes two bytes
    auto decoded = BloomFilter::decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->encode(), encoded);
    EXPECT_TRUE(BloomFilter().encode().empty());
    EXPECT_FALSE(BloomFilter().contains(hashes[0]));
}

TEST(SyncEncoding, MessageRoundTrips)
{
    SyncMessage message;
    message.version = SyncMessageVersion::V2;
    message.heads = { hash_of(1), hash_of(2) };
    message.need = { hash_of(3) };
    std::vector<ChangeHash> some{ hash_of(4), hash_of(5) };
    message.have = { SyncHave{ { hash_of(6) }, BloomFilter(some).encode() }, SyncHave{} };
    message.changes = { { 1, 2, 3 }, {} };
    message.capabilities = std::vector<std::uint8_t>{ sync_capability_v2, 0x84 };
    auto bytes = encode_sync_message(message);
    EXPECT_EQ(bytes.front(), 0x43);
    auto decoded = decode_sync_message(bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, message);

    // Without capabilities the original format ends after the changes; bytes
    // past the capabilities are left for extensions.
    message.version = SyncMessageVersion::V1;
    message.capabilities.reset();
    bytes = encode_sync_message(message);
    EXPECT_EQ(bytes.front(), 0x42);
    EXPECT_EQ(*decode_sync_message(bytes), message);
    bytes.insert(bytes.end(), { 0x01, 0x02, 0xff, 0xff });
    message.capabilities = std::vector<std::uint8_t>{ 0x02 };
    EXPECT_EQ(*decode_sync_message(bytes), message);
}

TEST(SyncEncoding, StateKeepsOnlySharedHeads)
{
    SyncState state;
    EXPECT_EQ(encode_sync_state(state), (std::vector<std::uint8_t>{ 0x43, 0x00 }));
    state.shared_heads = { hash_of(1) };
    state.last_sent_heads = { hash_of(2) };
    state.their_heads = std::vector<ChangeHash>{ hash_of(3) };
    state.sent_hashes = { hash_of(4) };
    state.in_flight = true;
    auto bytes = encode_sync_state(state);
    ASSERT_EQ(bytes.size(), 2u + 32);
    EXPECT_EQ(bytes[1], 1);
    auto decoded = decode_sync_state(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->shared_heads, state.shared_heads);
    EXPECT_TRUE(decoded->last_sent_heads.empty());
    EXPECT_FALSE(decoded->their_heads);
    EXPECT_TRUE(decoded->their_have && decoded->their_have->empty());
    EXPECT_TRUE(decoded->sent_hashes.empty());
    EXPECT_FALSE(decoded->in_flight);

    for (auto const& bad : std::vector<std::vector<std::uint8_t>>{ {}, { 0x42, 0x00 }, { 0x43 }, { 0x43, 0x01, 0xab }, { 0x43, 0xff, 0xff, 0xff, 0xff, 0x0f } })
        EXPECT_FALSE(decode_sync_state(bad));
}

std::vector<std::uint8_t> cat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (auto const& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<std::uint8_t> prefixed(std::vector<std::uint8_t> const& bytes)
{
    std::vector<std::uint8_t> out;
    write_prefixed(out, bytes);
    return out;
}

TEST(SyncEncoding, MalformedMessagesAreRefusedAndChangeNothing)
{
    auto const hash = hash_of(9);
    std::vector<std::uint8_t> const head(hash.bytes.begin(), hash.bytes.end());
    std::vector<std::uint8_t> const no_changes{ 0x00 };
    std::vector<std::uint8_t> const empty_lists{ 0x00, 0x00, 0x00 }; // heads, need, have
    // A change chunk with a correct checksum around contents that do not decode.
    std::vector<std::uint8_t> bad_change;
    write_chunk(bad_change, ChunkType::Change, std::vector<std::uint8_t>{ 0x05, 0x01, 0x02 });
    auto good_change = [] {
        Document other(actor("cc"));
        (void)other.put(ROOT, "from", "cc");
        return other.get_changes({}).front();
    }();
    auto corrupt_change = good_change;
    corrupt_change[5] ^= 0xff; // checksum

    struct Case {
        char const* name;
        std::vector<std::uint8_t> bytes;
        bool well_framed = false; // the message decodes; its changes do not
    };
    std::vector<Case> const cases{
        { "empty", {} },
        { "unknown type", { 0x44, 0x00, 0x00, 0x00, 0x00 } },
        { "sync state, not a message", { 0x43, 0x00 } },
        { "truncated head", cat({ { 0x42, 0x01 }, std::vector<std::uint8_t>(head.begin(), head.begin() + 10) }) },
        { "head count past the end", { 0x42, 0xff, 0xff, 0xff, 0xff, 0x0f } },
        { "overlong uLEB", { 0x42, 0x80, 0x00, 0x00, 0x00, 0x00 } },
        { "have count past the end", { 0x42, 0x00, 0x00, 0xff, 0xff, 0x03 } },
        { "too many haves", cat({ { 0x42, 0x00, 0x00, 0x41 }, std::vector<std::uint8_t>(130, 0x00), no_changes }) },
        { "bloom longer than the message", cat({ { 0x42, 0x00, 0x00, 0x01, 0x00, 0x7f, 0x01 }, no_changes }) },
        { "bloom bits past its bytes", cat({ { 0x42, 0x00, 0x00, 0x01, 0x00 }, prefixed({ 0x10, 0x0a, 0x07, 0x01 }), no_changes }) },
        { "bloom entry count overflows", cat({ { 0x42, 0x00, 0x00, 0x01, 0x00 }, prefixed({ 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0xff, 0xff, 0xff, 0xff, 0x0f, 0x07 }), no_changes }) },
        { "bloom without bits", cat({ { 0x42, 0x00, 0x00, 0x01, 0x00 }, prefixed({ 0x02, 0x00, 0x07 }), no_changes }) },
        { "bloom without probes", cat({ { 0x42, 0x00, 0x00, 0x01, 0x00 }, prefixed({ 0x01, 0x0a, 0x00, 0xff, 0xff }), no_changes }) },
        { "bloom with a million probes", cat({ { 0x42, 0x00, 0x00, 0x01, 0x00 }, prefixed({ 0x01, 0x0a, 0xc0, 0x84, 0x3d, 0xff, 0xff }), no_changes }) },
        { "truncated bloom header", cat({ { 0x42, 0x00, 0x00, 0x01, 0x00 }, prefixed({ 0x01, 0x0a }), no_changes }) },
        { "change count past the end", cat({ { 0x42 }, empty_lists, { 0xff, 0xff, 0x03 } }) },
        { "change longer than the message", cat({ { 0x42 }, empty_lists, { 0x01, 0x40, 0x85 } }) },
        { "change that is not a chunk", cat({ { 0x42 }, empty_lists, { 0x01 }, prefixed({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }) }), true },
        { "change with a bad checksum", cat({ { 0x42 }, empty_lists, { 0x01 }, prefixed(corrupt_change) }), true },
        { "good change, then one that does not decode", cat({ { 0x42 }, empty_lists, { 0x02 }, prefixed(good_change), prefixed(bad_change) }), true },
        { "capability count past the end", cat({ { 0x42 }, empty_lists, no_changes, { 0x05, 0x02 } }) },
    };

    Document doc(actor("aa"));
    add_messages(doc, "a", 3);
    auto const heads = doc.heads();
    SyncState state;
    state.shared_heads = { hash_of(1) };
    state.their_heads = std::vector<ChangeHash>{ hash_of(2) };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_sync_message(c.bytes).has_value(), c.well_framed);
        auto received = receive_sync_message(doc, state, c.bytes);
        ASSERT_FALSE(received);
        EXPECT_FALSE(received.error().empty());
        EXPECT_EQ(doc.heads(), heads);
        EXPECT_EQ(state.shared_heads, std::vector<ChangeHash>{ hash_of(1) });
        EXPECT_EQ(*state.their_heads, std::vector<ChangeHash>{ hash_of(2) });
        EXPECT_FALSE(state.their_capabilities);
    }
}

TEST(Sync, IntoAnEmptyDocument)
{
    Document full(actor("aa")), empty(actor("bb"));
    add_messages(full, "a", 50);
    Peer a{ full, {} }, b{ empty, {} };
    auto run = sync(a, b);
    EXPECT_EQ(empty.heads(), full.heads());
    EXPECT_EQ(keys_of(empty), keys_of(full));
    EXPECT_EQ(empty.change_count(), 50u);
    EXPECT_LE(run.messages, 4);
    // The empty side's own actor survives adopting the document.
    EXPECT_EQ(empty.actor(), actor("bb"));
    ASSERT_TRUE(empty.put(ROOT, "reply", "from b"));
    EXPECT_EQ(sync(a, b).messages, 2);
    EXPECT_EQ(full.heads(), empty.heads());
    EXPECT_EQ(std::get<std::string>(std::get<ScalarValue>(*full.get(ROOT, "reply"))), "from b");
}

TEST(Sync, APeerAwayLongTakesTheWholeDocumentAndKeepsItsOwnChanges)
{
    Document a_doc(actor("aa"));
    add_messages(a_doc, "base", 2);
    auto b_doc = a_doc.fork(actor("bb"));
    add_messages(a_doc, "a", 3);
    add_messages(b_doc, "b", 60);
    bool whole_document = false;
    Peer a{ a_doc, {} }, b{ b_doc, {} };
    sync(a, b, [&](std::vector<std::uint8_t> bytes) {
        auto message = *decode_sync_message(bytes);
        for (auto const& blob : message.changes)
            whole_document = whole_document || (blob.size() > 8 && blob[8] == 0x00);
        return bytes;
    });
    EXPECT_TRUE(whole_document);
    EXPECT_EQ(a_doc.heads(), b_doc.heads());
    EXPECT_EQ(a_doc.change_count(), 65u);
    EXPECT_EQ(keys_of(a_doc), keys_of(b_doc));
    EXPECT_EQ(a_doc.actor(), actor("aa"));
    // a goes on writing as itself, after its own three changes.
    ASSERT_TRUE(a_doc.put(ROOT, "after", "x"));
    sync(a, b);
    EXPECT_EQ(b_doc.change_count(), 66u);
}

TEST(Sync, FromTheEmptySide)
{
    Document full(actor("aa")), empty(actor("bb"));
    add_messages(full, "a", 20);
    Peer a{ empty, {} }, b{ full, {} };
    sync(a, b);
    EXPECT_EQ(empty.heads(), full.heads());
    EXPECT_EQ(keys_of(empty), keys_of(full));
}

TEST(Sync, DivergedHistoriesConverge)
{
    Document a_doc(actor("aa"));
    add_messages(a_doc, "base", 10);
    auto b_doc = a_doc.fork(actor("bb"));
    Peer a{ a_doc, {} }, b{ b_doc, {} };
    sync(a, b);
    // Many concurrent changes on each side: Bloom filter false positives
    // happen, and the missing changes must still arrive.
    add_messages(a_doc, "a", 700);
    add_messages(b_doc, "b", 600);
    auto run = sync(a, b);
    EXPECT_EQ(a_doc.heads(), b_doc.heads());
    EXPECT_EQ(a_doc.heads().size(), 2u);
    EXPECT_EQ(keys_of(a_doc), keys_of(b_doc));
    EXPECT_EQ(keys_of(a_doc).size(), 10u + 700 + 600);
    EXPECT_LE(run.messages, 12);
    EXPECT_EQ(encode_sync_state(a.state), encode_sync_state(b.state));
}

TEST(Sync, ResumesFromASavedStateAndAfterDataLoss)
{
    Document a_doc(actor("aa")), b_doc(actor("bb"));
    add_messages(a_doc, "a", 5);
    Peer a{ a_doc, {} }, b{ b_doc, {} };
    sync(a, b);
    // Reconnect: both keep only the shared heads, and only new changes travel.
    a.state = *decode_sync_state(encode_sync_state(a.state));
    b.state = *decode_sync_state(encode_sync_state(b.state));
    add_messages(a_doc, "later", 2);
    add_messages(b_doc, "b", 1);
    sync(a, b);
    EXPECT_EQ(a_doc.heads(), b_doc.heads());

    // b loses everything; a still believes in the old shared heads.
    Document fresh(actor("b2"));
    Peer lost{ fresh, {} };
    a.state = *decode_sync_state(encode_sync_state(a.state));
    sync(a, lost);
    EXPECT_EQ(fresh.heads(), a_doc.heads());
    EXPECT_EQ(keys_of(fresh), keys_of(a_doc));
}

TEST(Sync, TalksToPeersOfTheOriginalFormat)
{
    // A peer that lists no capabilities gets original-format messages with
    // one change chunk each.
    Document a_doc(actor("aa"));
    add_messages(a_doc, "base", 5);
    auto b_doc = a_doc.fork(actor("bb"));
    add_messages(a_doc, "a", 30);
    add_messages(b_doc, "b", 4);
    Peer a{ a_doc, {} }, b{ b_doc, {} };
    bool all_original = true;
    auto run = sync(a, b, [&](std::vector<std::uint8_t> bytes) {
        auto message = *decode_sync_message(bytes);
        all_original = all_original && message.version == SyncMessageVersion::V1;
        message.capabilities.reset();
        return encode_sync_message(message);
    });
    EXPECT_TRUE(all_original);
    EXPECT_GT(run.messages, 0);
    EXPECT_EQ(a_doc.heads(), b_doc.heads());
    EXPECT_EQ(keys_of(a_doc), keys_of(b_doc));
}

TEST(Sync, SendsNothingWhenInStep)
{
    Document a_doc(actor("aa"));
    add_messages(a_doc, "a", 3);
    auto b_doc = a_doc.fork(actor("bb"));
    Peer a{ a_doc, {} }, b{ b_doc, {} };
    auto run = sync(a, b);
    EXPECT_EQ(run.messages, 2); // one each: heads and a summary, no changes
    EXPECT_FALSE(generate_sync_message(a_doc, a.state));
    EXPECT_FALSE(generate_sync_message(b_doc, b.state));
    // A local edit is news again.
    ASSERT_TRUE(a_doc.put(ROOT, "new", "x"));
    EXPECT_TRUE(generate_sync_message(a_doc, a.state));
}

TEST(Sync, ReadOnlyPeerIsSentNoChanges)
{
    Document a_doc(actor("aa")), b_doc(actor("bb"));
    add_messages(a_doc, "a", 3);
    add_messages(b_doc, "b", 1);
    auto const b_hash = b_doc.heads();
    Peer a{ a_doc, {} }, b{ b_doc, {} };
    sync(a, b, [&](std::vector<std::uint8_t> bytes) {
        auto message = *decode_sync_message(bytes);
        if (message.heads == b_hash) // b says it takes no changes
            message.capabilities = std::vector<std::uint8_t>{ sync_capability_v2, sync_capability_flags | sync_flag_read_only };
        return encode_sync_message(message);
    });
    EXPECT_EQ(b_doc.change_count(), 1u);
    EXPECT_EQ(a_doc.change_count(), 4u);
}

} // namespace
