// The sync protocol: what to tell a peer, and what a peer's message tells us.

#include "crdt/sync.h"

#include "crdt/bloom_filter.h"
#include "crdt/chunk.h"
#include "crdt/document_access.h"

#include <algorithm>
#include <queue>

namespace crdt {

namespace {

// What we tell peers we understand: the newer message format, and no flags.
std::vector<std::uint8_t> const our_capabilities{ sync_capability_v2, sync_capability_flags };

bool lists(std::optional<std::vector<std::uint8_t>> const& capabilities, std::uint8_t capability)
{
    return capabilities && std::find(capabilities->begin(), capabilities->end(), capability) != capabilities->end();
}

bool peer_is_read_only(SyncState const& state)
{
    if (!state.their_capabilities)
        return false;
    return std::any_of(state.their_capabilities->begin(), state.their_capabilities->end(), [](std::uint8_t c) {
        return (c & sync_capability_flags) != 0 && (c & sync_flag_read_only) != 0;
    });
}

std::vector<ChangeHash> sorted_unique(std::vector<ChangeHash> hashes)
{
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    return hashes;
}

// Our changes since `last_sync`, summarised for the peer.
SyncHave make_have(OpSet const& ops, std::vector<ChangeHash> const& last_sync)
{
    std::vector<ChangeHash> hashes;
    for (auto index : ops.changes_since(last_sync))
        hashes.push_back(ops.change_hash(index));
    return { last_sync, BloomFilter(hashes).encode() };
}

// The changes the peer lacks, judged by its Bloom filters, with everything
// that depends on them (a change the filter wrongly claims the peer has would
// otherwise hold its successors back), after the ones it asked for by hash.
std::vector<std::uint32_t> changes_to_send(OpSet const& ops, std::vector<SyncHave> const& haves,
                                           std::vector<ChangeHash> const& need)
{
    std::vector<std::uint32_t> out;
    if (haves.empty()) {
        for (auto const& hash : need)
            if (auto index = ops.change_index(hash))
                out.push_back(*index);
        return out;
    }
    std::vector<ChangeHash> last_sync;
    std::vector<BloomFilter> filters;
    for (auto const& have : haves) {
        last_sync.insert(last_sync.end(), have.last_sync.begin(), have.last_sync.end());
        // Messages are checked on arrival: every filter decodes.
        auto filter = BloomFilter::decode(have.bloom);
        if (filter && !filter->empty())
            filters.push_back(std::move(*filter));
    }
    // Ascending indices apply cleanly: dependencies come first. One pass
    // carries "send" from each change to those depending on it.
    auto const since = ops.changes_since(sorted_unique(std::move(last_sync)));
    std::vector<bool> send(ops.change_count(), false);
    for (auto index : since) {
        auto const& hash = ops.change_hash(index);
        bool lacks = std::none_of(filters.begin(), filters.end(), [&](auto const& f) { return f.contains(hash); });
        if (!lacks)
            lacks = std::any_of(ops.change_deps(index).begin(), ops.change_deps(index).end(),
                                [&](std::uint32_t dep) { return send[dep]; });
        send[index] = lacks;
    }
    for (auto const& hash : need)
        if (auto index = ops.change_index(hash); index && !send[*index])
            out.push_back(*index);
    for (auto index : since)
        if (send[index])
            out.push_back(index);
    return out;
}

// The newer format carries one blob: the whole document when the changes are
// more than a third of it (a document chunk is far smaller and faster to load
// than its changes one by one), otherwise the change chunks back to back.
std::vector<std::vector<std::uint8_t>> encode_changes(OpSet const& ops, std::vector<std::uint32_t> const& changes,
                                                      SyncMessageVersion version)
{
    std::vector<std::vector<std::uint8_t>> out;
    if (changes.empty())
        return out;
    if (version == SyncMessageVersion::V1) {
        for (auto index : changes)
            out.push_back(ops.encode_change_chunk(index));
        return out;
    }
    if (changes.size() * 3 > ops.change_count()) {
        out.push_back(ops.save_document());
        return out;
    }
    auto& blob = out.emplace_back();
    for (auto index : changes) {
        auto chunk = ops.encode_change_chunk(index);
        blob.insert(blob.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// Drops from `sent` every change the peer has: those its heads descend from.
// The walk back from its heads stops below the oldest change in `sent`.
void forget_received(OpSet const& ops, std::vector<ChangeHash> const& their_heads, std::set<ChangeHash>& sent)
{
    if (sent.empty())
        return;
    std::uint32_t oldest = UINT32_MAX;
    for (auto const& hash : sent)
        if (auto index = ops.change_index(hash))
            oldest = std::min(oldest, *index);
    std::vector<bool> seen(ops.change_count(), false);
    std::priority_queue<std::uint32_t> queue;
    auto reach = [&](std::uint32_t index) {
        if (index >= oldest && !seen[index]) {
            seen[index] = true;
            queue.push(index);
        }
    };
    for (auto const& head : their_heads)
        if (auto index = ops.change_index(head))
            reach(*index);
    while (!queue.empty()) {
        auto index = queue.top();
        queue.pop();
        for (auto dep : ops.change_deps(index))
            reach(dep);
    }
    std::erase_if(sent, [&](ChangeHash const& hash) {
        auto index = ops.change_index(hash);
        return index && seen[*index];
    });
}

// Our new heads, and the old shared heads we still have as heads.
std::vector<ChangeHash> advance_heads(std::vector<ChangeHash> const& before, std::vector<ChangeHash> const& after,
                                      std::vector<ChangeHash> const& shared)
{
    std::vector<ChangeHash> out;
    for (auto const& head : after)
        if (std::find(before.begin(), before.end(), head) == before.end())
            out.push_back(head);
    for (auto const& head : shared)
        if (std::find(after.begin(), after.end(), head) != after.end())
            out.push_back(head);
    return sorted_unique(std::move(out));
}

std::vector<std::uint8_t> joined(std::vector<std::vector<std::uint8_t>> const& changes)
{
    std::vector<std::uint8_t> out;
    for (auto const& change : changes)
        out.insert(out.end(), change.begin(), change.end());
    return out;
}

} // namespace

std::optional<std::vector<std::uint8_t>> generate_sync_message(Document& doc, SyncState& state)
{
    auto const our_heads = doc.heads();
    auto& ops = DocumentAccess::ops(doc);
    auto const their_heads = state.their_heads.value_or(std::vector<ChangeHash>{});
    auto our_need = ops.missing_deps(their_heads);

    SyncMessage message;
    message.capabilities = our_capabilities;
    message.heads = our_heads;

    // A peer that names shared heads we do not have lost track of us (or we
    // lost data): ask it to start over from nothing.
    if (state.their_have && !state.their_have->empty()) {
        auto const& last_sync = state.their_have->front().last_sync;
        if (!std::all_of(last_sync.begin(), last_sync.end(), [&](auto const& h) { return ops.change_index(h); })) {
            message.have.emplace_back();
            return encode_sync_message(message);
        }
    }

    // Summarise what we have only once we are not waiting on changes that the
    // peer's heads do not explain (a filter then would say too little).
    bool need_explained = std::all_of(our_need.begin(), our_need.end(), [&](auto const& hash) {
        return std::find(their_heads.begin(), their_heads.end(), hash) != their_heads.end();
    });
    if (need_explained)
        message.have.push_back(make_have(ops, state.shared_heads));

    // A peer whose heads include ours has every change we have: skip its filters.
    bool they_have_ours = state.their_heads && std::all_of(our_heads.begin(), our_heads.end(), [&](auto const& h) {
        return std::find(their_heads.begin(), their_heads.end(), h) != their_heads.end();
    });
    std::vector<std::uint32_t> changes;
    if (state.their_have && state.their_need && !peer_is_read_only(state))
        changes = changes_to_send(ops, they_have_ours ? std::vector<SyncHave>{} : *state.their_have, *state.their_need);
    std::erase_if(changes, [&](std::uint32_t index) { return state.sent_hashes.contains(ops.change_hash(index)); });

    bool heads_unchanged = state.last_sent_heads == our_heads;
    bool heads_equal = state.their_heads && *state.their_heads == our_heads;
    // A read-only peer never catches up with us; once we hold all it has,
    // there is nothing more to say.
    if (!heads_equal && peer_is_read_only(state) && state.their_heads)
        heads_equal = std::all_of(state.their_heads->begin(), state.their_heads->end(),
                                  [&](auto const& h) { return ops.change_index(h).has_value(); });
    if (heads_unchanged && state.have_responded) {
        if (heads_equal && changes.empty())
            return std::nullopt;
        if (state.in_flight)
            return std::nullopt;
    }

    state.have_responded = true;
    state.last_sent_heads = our_heads;
    for (auto index : changes)
        state.sent_hashes.insert(ops.change_hash(index));
    state.in_flight = true;

    message.version = lists(state.their_capabilities, sync_capability_v2) ? SyncMessageVersion::V2 : SyncMessageVersion::V1;
    message.need = std::move(our_need);
    message.changes = encode_changes(ops, changes, message.version);
    return encode_sync_message(message);
}

base::Result<void> receive_sync_message(Document& doc, SyncState& state, std::span<std::uint8_t const> bytes)
{
    auto decoded = decode_sync_message(bytes);
    if (!decoded)
        return std::move(decoded).take_error();
    auto& message = *decoded;
    auto const before = doc.heads();
    auto shared = state.shared_heads;
    if (!message.changes.empty()) {
        // Every chunk decodes before any is applied; a document into an empty
        // document is adopted whole (the op set is replaced).
        if (auto applied = doc.load_incremental(joined(message.changes)); !applied)
            return base::error("sync message changes: " + applied.error());
        shared = advance_heads(before, doc.heads(), shared);
    }

    // From here on nothing can fail.
    if (message.capabilities)
        state.their_capabilities = std::move(message.capabilities);
    auto const& ops = DocumentAccess::ops(doc);
    forget_received(ops, message.heads, state.sent_hashes);
    if (message.changes.empty() && message.heads == before)
        state.last_sent_heads = message.heads;
    if (state.sent_hashes.empty())
        state.in_flight = false;

    std::vector<ChangeHash> known;
    for (auto const& head : message.heads)
        if (ops.change_index(head))
            known.push_back(head);
    if (known.size() == message.heads.size()) {
        shared = message.heads;
        state.in_flight = false;
        // A peer that has nothing lost its data: start over.
        if (message.heads.empty()) {
            state.last_sent_heads.clear();
            state.sent_hashes.clear();
        }
    } else {
        shared.insert(shared.end(), known.begin(), known.end());
        shared = sorted_unique(std::move(shared));
    }
    state.shared_heads = std::move(shared);
    state.their_have = std::move(message.have);
    state.their_heads = std::move(message.heads);
    state.their_need = std::move(message.need);
    return {};
}

} // namespace crdt
