// Fuzzes the sync protocol's decoders and a document receiving arbitrary
// messages: a refused message must change neither the document nor the sync
// state, and an accepted one must leave a state we can answer from.
#include "crdt/sync.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void abort_with(char const* message)
{
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

crdt::Document base_document()
{
    crdt::Document doc(*crdt::ActorId::from_hex("f0330000000000000000000000000001"));
    auto const root = crdt::Document::root();
    for (int i = 0; i < 8; ++i) {
        if (!doc.put(root, "k" + std::to_string(i), std::int64_t{ i }))
            abort_with("cannot build the base document");
        doc.commit();
    }
    return doc;
}

bool same_state(crdt::SyncState const& a, crdt::SyncState const& b)
{
    return a.shared_heads == b.shared_heads && a.last_sent_heads == b.last_sent_heads && a.their_heads == b.their_heads
        && a.their_need == b.their_need && a.their_have == b.their_have && a.sent_hashes == b.sent_hashes
        && a.in_flight == b.in_flight && a.have_responded == b.have_responded
        && a.their_capabilities == b.their_capabilities;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static std::vector<std::uint8_t> const base = base_document().save();
    auto const input = std::span(data, size);

    if (auto message = crdt::decode_sync_message(input)) {
        auto again = crdt::decode_sync_message(crdt::encode_sync_message(*message));
        if (!again || !(*again == *message))
            abort_with("a decoded message does not survive encoding");
    }
    if (auto state = crdt::decode_sync_state(input)) {
        auto again = crdt::decode_sync_state(crdt::encode_sync_state(*state));
        if (!again || again->shared_heads != state->shared_heads)
            abort_with("a decoded sync state does not survive encoding");
    }

    // Once as the first message of a session, once after we have spoken.
    for (bool spoken : { false, true }) {
        auto doc = crdt::Document::load(base);
        if (!doc)
            abort_with("the base document does not load");
        crdt::SyncState state;
        if (spoken)
            (void)crdt::generate_sync_message(*doc, state);
        auto const before = state;
        if (!crdt::receive_sync_message(*doc, state, input)) {
            // Good changes before a refused one may stay; the state must not move.
            if (!same_state(state, before))
                abort_with("a refused message changed the sync state");
            if (!crdt::Document::load(doc->save()))
                abort_with("a refused message left a document that does not reload");
            continue;
        }
        (void)crdt::generate_sync_message(*doc, state);
        (void)doc->save();
    }
    return 0;
}
