// A loaded document chunk takes its heads as stored and hashes the rest of its
// history only when something asks. Whatever is asked first, a loaded document
// must answer as the document it was saved from.

#include "crdt/chunk.h"
#include "crdt/document.h"
#include "crdt/leb128.h"
#include "crdt/sync.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace crdt;

namespace {

ActorId actor(std::string const& hex) { return *ActorId::from_hex(hex); }

CommitOptions at_time_zero() { return { std::nullopt, 0 }; }

// A branching history of three actors that ends with two heads (the same each
// time it is made: fixed actors and times), plus a change
// made on a side branch from an early point that the history never saw.
struct History {
    Document doc{ actor("aa") };
    std::vector<std::uint8_t> side_change;

    History()
    {
        Document b(actor("bb")), c(actor("cc"));
        auto list = *doc.put_object(ROOT, "l", ObjType::List);
        doc.commit(at_time_zero());
        auto early = doc.fork(actor("ff"));
        EXPECT_TRUE(early.put(ROOT, "side", std::int64_t(1)));
        early.commit(at_time_zero());
        side_change = early.get_changes(doc.heads()).front();
        for (int step = 0; step < 30; ++step) {
            EXPECT_TRUE(b.merge(doc));
            EXPECT_TRUE(b.insert(list, 0, std::int64_t(step)));
            b.commit(at_time_zero());
            EXPECT_TRUE(c.merge(b));
            EXPECT_TRUE(c.put(ROOT, "k" + std::to_string(step % 4), std::int64_t(step)));
            c.commit(at_time_zero());
            EXPECT_TRUE(doc.merge(c));
            EXPECT_TRUE(doc.put(ROOT, "last", std::int64_t(step)));
            doc.commit(at_time_zero());
        }
        EXPECT_TRUE(b.put(ROOT, "tail", std::string("from bb")));
        b.commit(at_time_zero());
        EXPECT_TRUE(doc.put(ROOT, "tail", std::string("from aa")));
        doc.commit(at_time_zero());
        EXPECT_TRUE(doc.merge(b));
    }
};

std::vector<std::string> hex(std::vector<ChangeHash> const& hashes)
{
    std::vector<std::string> out;
    for (auto const& hash : hashes)
        out.push_back(hash.to_hex());
    return out;
}

std::vector<std::string> hashes_of(std::vector<std::vector<std::uint8_t>> const& chunks)
{
    std::vector<std::string> out;
    for (auto const& chunk : chunks)
        out.push_back(read_chunks(chunk)->front().hash.to_hex());
    return out;
}

// What one first question sees; run on the original and on a loaded copy.
struct FirstAsk {
    char const* name;
    std::function<std::vector<std::string>(Document&, History&)> ask;
};

ChangeHash early_change(History& history) { return read_chunks(history.doc.get_changes({})[3])->front().hash; }

std::vector<FirstAsk> const first_asks = {
    { "changes since nothing", [](Document& doc, History&) { return hashes_of(doc.get_changes({})); } },
    { "changes since an early change",
      [](Document& doc, History& h) {
          std::vector since{ early_change(h) };
          return hashes_of(doc.get_changes(since));
      } },
    { "an early change by hash",
      [](Document& doc, History& h) {
          auto chunk = doc.get_change_by_hash(early_change(h));
          return std::vector<std::string>{ chunk ? hashes_of({ *chunk }).front() : "none" };
      } },
    { "the change of a head",
      [](Document& doc, History&) {
          auto chunk = doc.get_change_by_hash(doc.heads().front());
          return std::vector<std::string>{ chunk ? hashes_of({ *chunk }).front() : "none" };
      } },
    { "a commit, then its change and a save",
      [](Document& doc, History&) {
          auto before = doc.heads();
          (void)doc.save_incremental(); // the original was never saved
          EXPECT_TRUE(doc.put(ROOT, "after", std::int64_t(7)));
          doc.commit(at_time_zero());
          auto out = hashes_of(doc.get_changes(before));
          out.push_back(hashes_of({ doc.save_incremental() }).front());
          return out;
      } },
    { "a peer's change on top",
      [](Document& doc, History& h) {
          auto peer = h.doc.fork(actor("ee"));
          EXPECT_TRUE(peer.put(ROOT, "peer", std::int64_t(1)));
          peer.commit(at_time_zero());
          auto change = peer.get_changes(h.doc.heads());
          EXPECT_TRUE(doc.apply_changes(change));
          return hex(doc.heads());
      } },
    { "a change it already has",
      [](Document& doc, History& h) {
          auto known = h.doc.get_change_by_hash(early_change(h));
          EXPECT_TRUE(doc.apply_changes(std::vector<std::vector<std::uint8_t>>{ *known }));
          return std::vector<std::string>{ std::to_string(doc.change_count()), std::to_string(doc.queued_changes()) };
      } },
    { "a change on an early change",
      [](Document& doc, History& h) {
          EXPECT_TRUE(doc.apply_changes(std::vector<std::vector<std::uint8_t>>{ h.side_change }));
          auto out = hex(doc.heads());
          out.push_back(std::to_string(doc.queued_changes()));
          return out;
      } },
    { "missing dependencies",
      [](Document& doc, History& h) {
          ChangeHash unknown;
          unknown.bytes.fill(0x5a);
          std::vector heads{ early_change(h), unknown };
          return hex(doc.missing_deps(heads));
      } },
    { "a sync with an empty peer",
      [](Document& doc, History&) {
          Document peer(actor("ee"));
          SyncState ours, theirs;
          for (int round = 0; round < 10; ++round) {
              auto to_peer = generate_sync_message(doc, ours);
              if (to_peer) {
                  EXPECT_TRUE(receive_sync_message(peer, theirs, *to_peer));
              }
              auto to_us = generate_sync_message(peer, theirs);
              if (to_us) {
                  EXPECT_TRUE(receive_sync_message(doc, ours, *to_us));
              }
              if (!to_peer && !to_us)
                  break;
          }
          return hex(peer.heads());
      } },
};

} // namespace

TEST(LoadedHistory, AnswersAsTheDocumentItWasSavedFromWhateverIsAskedFirst)
{
    for (auto const& first : first_asks) {
        SCOPED_TRACE(first.name);
        History original, source;
        ASSERT_EQ(source.doc.heads().size(), 2u);
        auto loaded = Document::load(source.doc.save(), actor("aa"));
        ASSERT_TRUE(loaded);
        auto expected = first.ask(original.doc, original);
        EXPECT_EQ(first.ask(*loaded, source), expected);
        EXPECT_EQ(loaded->heads(), original.doc.heads());
        EXPECT_EQ(hashes_of(loaded->get_changes({})), hashes_of(original.doc.get_changes({})));
        EXPECT_EQ(loaded->save(), original.doc.save());
    }
}

namespace {

// The document chunk of `doc` with its stored heads or its heads index changed.
std::vector<std::uint8_t> rewritten(Document& doc, bool corrupt_head, bool drop_heads_index)
{
    auto contents = read_chunks(doc.save())->front().contents;
    auto const heads = doc.heads();
    EXPECT_EQ(heads.size(), 1u);
    Reader reader(contents);
    auto actors = *reader.uleb();
    for (std::uint64_t i = 0; i < actors; ++i)
        (void)reader.prefixed();
    (void)reader.uleb();
    if (corrupt_head)
        contents[reader.position()] ^= 1;
    if (drop_heads_index) {
        std::vector<std::uint8_t> index;
        write_uleb(index, doc.change_count() - 1);
        contents.resize(contents.size() - index.size());
    }
    std::vector<std::uint8_t> out;
    write_chunk(out, ChunkType::Document, contents);
    return out;
}

} // namespace

TEST(LoadedHistory, WithoutAHeadsIndexEveryChangeIsHashedAndTheHeadsChecked)
{
    Document doc(actor("aa"));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(doc.put(ROOT, "k", std::int64_t(i)));
        doc.commit(at_time_zero());
    }
    auto plain = Document::load(rewritten(doc, false, true));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->heads(), doc.heads());
    EXPECT_EQ(hashes_of(plain->get_changes({})), hashes_of(doc.get_changes({})));

    auto corrupt = Document::load(rewritten(doc, true, true));
    ASSERT_FALSE(corrupt);
    EXPECT_NE(corrupt.error().find("stored heads do not match"), std::string::npos) << corrupt.error();
}
