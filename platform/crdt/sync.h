#pragma once

// The Automerge sync protocol, message for message what the npm package
// speaks: each side keeps a SyncState per peer, sends what
// generate_sync_message gives until it gives nothing, and hands every message
// from the peer to receive_sync_message. Messages carry our heads, the
// changes we know we need, a Bloom filter of what we have since the heads we
// last shared, and the changes we think the peer lacks.
//
// The first message of a session is the original format (0x42) with our
// capabilities appended; once the peer has said it understands the newer
// format (0x43), changes travel as one blob: their change chunks back to
// back, or the whole document when that is most of what we have.
//
// After a lost connection, reset the state (decode_sync_state of
// encode_sync_state): it keeps the shared heads and forgets what was in flight.

#include "base/result.h"
#include "crdt/document.h"
#include "crdt/types.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace crdt {

// What the sender has: the heads it last shared with us, and a Bloom filter
// (encoded) of its changes since.
struct SyncHave {
    std::vector<ChangeHash> last_sync;
    std::vector<std::uint8_t> bloom;
    bool operator==(SyncHave const&) const = default;
};

struct SyncState {
    std::vector<ChangeHash> shared_heads;
    std::vector<ChangeHash> last_sent_heads;
    std::optional<std::vector<ChangeHash>> their_heads;
    std::optional<std::vector<ChangeHash>> their_need;
    std::optional<std::vector<SyncHave>> their_have;
    std::set<ChangeHash> sent_hashes;
    bool in_flight = false;
    // Whether we answered the peer once already in this session: the first
    // answer goes out even when our heads have not moved.
    bool have_responded = false;
    // The capability bytes the peer's last message listed, if it listed any.
    std::optional<std::vector<std::uint8_t>> their_capabilities;
};

// Capability bytes: message formats, and one byte of flags (high bit set).
inline constexpr std::uint8_t sync_capability_v1 = 0x01;
inline constexpr std::uint8_t sync_capability_v2 = 0x02;
inline constexpr std::uint8_t sync_capability_flags = 0x80;
inline constexpr std::uint8_t sync_flag_read_only = 0x02; // the sender takes no changes

enum class SyncMessageVersion : std::uint8_t { V1, V2 };

struct SyncMessage {
    SyncMessageVersion version = SyncMessageVersion::V1;
    std::vector<ChangeHash> heads;
    std::vector<ChangeHash> need;
    std::vector<SyncHave> have;
    // Each element is a sequence of chunks to load: in V1 one change chunk
    // each; in V2 a single element holding change chunks or a document.
    std::vector<std::vector<std::uint8_t>> changes;
    std::optional<std::vector<std::uint8_t>> capabilities;
    bool operator==(SyncMessage const&) const = default;
};

std::vector<std::uint8_t> encode_sync_message(SyncMessage const& message);
// Lengths and counts are checked against the bytes before anything is
// allocated. Bytes after the capabilities are ignored (room for extensions),
// as the npm package does.
base::Result<SyncMessage> decode_sync_message(std::span<std::uint8_t const> bytes);

// The next message to send to this peer, or nothing when there is nothing to say.
std::optional<std::vector<std::uint8_t>> generate_sync_message(Document& doc, SyncState& state);
// Applies a message from this peer; a malformed message is an error and changes
// nothing. A well-formed change the document refuses is an error too; the
// changes before it in the message stay applied and the state is not updated.
base::Result<void> receive_sync_message(Document& doc, SyncState& state, std::span<std::uint8_t const> message);

// The persistent part (shared heads), as the npm package encodes it.
std::vector<std::uint8_t> encode_sync_state(SyncState const& state);
base::Result<SyncState> decode_sync_state(std::span<std::uint8_t const> bytes);

} // namespace crdt
