// Encodings of sync messages and sync states.

#include "crdt/bloom_filter.h"
#include "crdt/leb128.h"
#include "crdt/sync.h"

#include <algorithm>
#include <cstring>

namespace crdt {

namespace {

constexpr std::uint8_t message_v1 = 0x42;
constexpr std::uint8_t message_v2 = 0x43;
constexpr std::uint8_t state_type = 0x43;

// No sender of the npm package's protocol sends more than one; every entry is
// work for each change we check against it.
constexpr std::uint64_t max_haves = 64;

void write_hashes(std::vector<std::uint8_t>& out, std::span<ChangeHash const> hashes)
{
    write_uleb(out, hashes.size());
    for (auto const& hash : hashes)
        write_bytes(out, hash.bytes);
}

base::Result<std::vector<ChangeHash>> read_hashes(Reader& in)
{
    auto count = in.uleb();
    if (!count)
        return std::move(count).take_error();
    if (*count > in.remaining() / sizeof(ChangeHash::bytes))
        return base::error("more hashes than bytes");
    std::vector<ChangeHash> hashes(*count);
    for (auto& hash : hashes) {
        auto bytes = *in.bytes(hash.bytes.size());
        std::memcpy(hash.bytes.data(), bytes.data(), hash.bytes.size());
    }
    return hashes;
}

// A count of items that take at least `min_bytes` each.
base::Result<std::uint64_t> read_count(Reader& in, std::size_t min_bytes)
{
    auto count = in.uleb();
    if (count && *count > in.remaining() / min_bytes)
        return base::error("more items than bytes");
    return count;
}

base::Result<SyncHave> read_have(Reader& in)
{
    SyncHave have;
    auto last_sync = read_hashes(in);
    if (!last_sync)
        return std::move(last_sync).take_error();
    have.last_sync = std::move(*last_sync);
    auto bloom = in.prefixed();
    if (!bloom)
        return std::move(bloom).take_error();
    // Checked here so that a message we accept holds only filters we can use.
    if (auto filter = BloomFilter::decode(*bloom); !filter)
        return std::move(filter).take_error();
    have.bloom.assign(bloom->begin(), bloom->end());
    return have;
}

base::Result<SyncMessage> read_message(Reader& in)
{
    SyncMessage message;
    auto type = in.byte();
    if (!type)
        return std::move(type).take_error();
    if (*type != message_v1 && *type != message_v2)
        return base::error("not a sync message (type byte " + std::to_string(*type) + ")");
    message.version = *type == message_v1 ? SyncMessageVersion::V1 : SyncMessageVersion::V2;

    auto heads = read_hashes(in);
    if (!heads)
        return std::move(heads).take_error();
    message.heads = std::move(*heads);
    auto need = read_hashes(in);
    if (!need)
        return std::move(need).take_error();
    message.need = std::move(*need);

    auto haves = read_count(in, 2);
    if (!haves)
        return std::move(haves).take_error();
    if (*haves > max_haves)
        return base::error("too many have entries");
    for (std::uint64_t i = 0; i < *haves; ++i) {
        auto have = read_have(in);
        if (!have)
            return std::move(have).take_error();
        message.have.push_back(std::move(*have));
    }

    auto changes = read_count(in, 1);
    if (!changes)
        return std::move(changes).take_error();
    message.changes.reserve(*changes);
    for (std::uint64_t i = 0; i < *changes; ++i) {
        auto change = in.prefixed();
        if (!change)
            return std::move(change).take_error();
        message.changes.emplace_back(change->begin(), change->end());
    }

    // Capabilities were appended to the original format later: a message may end here.
    if (in.done())
        return message;
    auto capabilities = read_count(in, 1);
    if (!capabilities)
        return std::move(capabilities).take_error();
    auto bytes = *in.bytes(*capabilities);
    message.capabilities.emplace(bytes.begin(), bytes.end());
    return message;
}

} // namespace

std::vector<std::uint8_t> encode_sync_message(SyncMessage const& message)
{
    std::vector<std::uint8_t> out;
    out.push_back(message.version == SyncMessageVersion::V1 ? message_v1 : message_v2);
    write_hashes(out, message.heads);
    write_hashes(out, message.need);
    write_uleb(out, message.have.size());
    for (auto const& have : message.have) {
        write_hashes(out, have.last_sync);
        write_prefixed(out, have.bloom);
    }
    write_uleb(out, message.changes.size());
    for (auto const& change : message.changes)
        write_prefixed(out, change);
    if (message.capabilities) {
        write_uleb(out, message.capabilities->size());
        write_bytes(out, *message.capabilities);
    }
    return out;
}

base::Result<SyncMessage> decode_sync_message(std::span<std::uint8_t const> bytes)
{
    Reader in(bytes);
    auto message = read_message(in);
    if (!message)
        return base::error("malformed sync message: " + message.error());
    return message;
}

std::vector<std::uint8_t> encode_sync_state(SyncState const& state)
{
    std::vector<std::uint8_t> out{ state_type };
    write_hashes(out, state.shared_heads);
    return out;
}

base::Result<SyncState> decode_sync_state(std::span<std::uint8_t const> bytes)
{
    Reader in(bytes);
    auto type = in.byte();
    if (!type || *type != state_type)
        return base::error("not an encoded sync state");
    auto shared = read_hashes(in);
    if (!shared)
        return base::error("malformed sync state: " + shared.error());
    SyncState state;
    state.shared_heads = std::move(*shared);
    // As the npm package decodes it: the peer is taken to have said nothing
    // beyond the shared heads.
    state.their_have = std::vector<SyncHave>{};
    return state;
}

} // namespace crdt
