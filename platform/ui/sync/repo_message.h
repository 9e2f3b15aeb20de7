#pragma once

// Messages of the automerge-repo network protocol, version "1": one CBOR map
// per WebSocket message. Binary fields are CBOR byte strings; document ids
// travel in their base58check text.

#include "base/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvo_ui::sync {

enum class RepoMessageType {
    Join,
    Peer,
    Request,
    Sync,
    DocUnavailable,
    Ephemeral,
    Error,
    Leave,
    RemoteHeadsChanged,
    RemoteSubscriptionChange,
};

struct RepoMessage {
    RepoMessageType type = RepoMessageType::Sync;
    std::string sender_id;
    std::string target_id;
    std::string document_id;               // request, sync, doc-unavailable, ephemeral
    std::vector<std::uint8_t> data;        // request and sync: an Automerge sync message; ephemeral: CBOR
    nlohmann::json peer_metadata = nlohmann::json::object(); // join, peer
    std::vector<std::string> supported_protocol_versions;     // join
    std::string selected_protocol_version;                     // peer
    std::uint64_t count = 0;               // ephemeral
    std::string session_id;                // ephemeral
    std::string error_message;             // error
};

std::vector<std::uint8_t> encode_repo_message(RepoMessage const& message);
// Any CBOR value from a peer, nesting bounded; refused when malformed.
base::Result<nlohmann::json> decode_cbor(std::span<std::uint8_t const> bytes);
// Refuses what is not a CBOR map of a known type with the fields that type needs.
base::Result<RepoMessage> decode_repo_message(std::span<std::uint8_t const> bytes);

} // namespace orvo_ui::sync
