// Runs of typing (one actor's consecutive characters, each after the last),
// broken by inserts and deletes inside them, against a plain string. Saves
// and loads along the way, and a peer typing concurrently, so the loaded form
// and merged runs are edited too.

#include "crdt/document.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace crdt;

namespace {

ActorId actor(std::string const& hex) { return *ActorId::from_hex(hex); }

// Code points as UTF-8; a few of them multi-byte, as typed text has.
std::string utf8(std::u32string const& text)
{
    std::string out;
    for (auto c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

std::u32string random_run(std::mt19937& random, std::size_t length)
{
    static constexpr char32_t alphabet[] = { U'a', U'b', U'c', U' ', U'é', U'λ', U'€' };
    std::u32string out;
    for (std::size_t i = 0; i < length; ++i)
        out += alphabet[random() % std::size(alphabet)];
    return out;
}

void expect_same(Document const& doc, ObjId const& text, std::u32string const& reference)
{
    ASSERT_EQ(doc.text(text), utf8(reference));
    ASSERT_EQ(doc.length(text), reference.size());
}

Document reloaded(Document& doc, ActorId const& as)
{
    auto loaded = Document::load(doc.save(), as);
    EXPECT_TRUE(loaded) << loaded.error();
    return std::move(*loaded);
}

} // namespace

TEST(TypingRuns, InsertsAndDeletesInsideRunsMatchAPlainString)
{
    for (unsigned seed : { 1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u }) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Document doc(actor("aa"));
        auto text = *doc.put_object(ROOT, "t", ObjType::Text);
        std::u32string reference;
        for (int step = 0; step < 120; ++step) {
            auto const kind = random() % 10;
            if (kind < 5 || reference.empty()) {
                // A run typed one character at a time, somewhere inside.
                auto at = random() % (reference.size() + 1);
                auto run = random_run(random, 1 + random() % 12);
                for (std::size_t i = 0; i < run.size(); ++i)
                    ASSERT_TRUE(doc.splice_text(text, at + i, 0, utf8(run.substr(i, 1))));
                reference.insert(at, run);
            } else if (kind < 8) {
                auto at = random() % reference.size();
                auto count = std::min<std::size_t>(1 + random() % 5, reference.size() - at);
                ASSERT_TRUE(doc.splice_text(text, at, count, ""));
                reference.erase(at, count);
            } else if (kind == 8) {
                doc.commit();
                doc = reloaded(doc, actor("aa"));
            } else {
                // A peer types into the same places; both sides then agree.
                doc.commit();
                auto peer = doc.fork(actor("bb"));
                auto at = random() % (reference.size() + 1);
                auto run = random_run(random, 1 + random() % 6);
                ASSERT_TRUE(peer.splice_text(text, at, 0, utf8(run)));
                if (!reference.empty()) {
                    auto del = random() % reference.size();
                    ASSERT_TRUE(doc.splice_text(text, del, 1, ""));
                    reference.erase(del, 1);
                    if (del < at)
                        --at;
                }
                ASSERT_TRUE(doc.merge(peer));
                ASSERT_TRUE(peer.merge(doc));
                reference.insert(at, run);
                expect_same(peer, text, reference);
            }
            expect_same(doc, text, reference);
        }
        doc.commit();
        // The history gives the same text, applied change by change or loaded whole.
        Document replayed(actor("cc"));
        ASSERT_TRUE(replayed.apply_changes(doc.get_changes({})));
        expect_same(replayed, text, reference);
        expect_same(reloaded(doc, actor("aa")), text, reference);
        EXPECT_EQ(reloaded(doc, actor("aa")).save(), doc.save());
    }
}
