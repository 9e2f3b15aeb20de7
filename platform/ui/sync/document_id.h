#pragma once

// Document ids as automerge-repo writes them: 16 random bytes, shown in the
// base58check form ("automerge:" + base58 of the bytes and a 4-byte double
// SHA-256 checksum), so a JavaScript repo opens our documents and we open theirs.

#include "base/result.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvo_ui::sync {

struct DocumentId {
    std::array<std::uint8_t, 16> bytes{};
    bool operator==(DocumentId const&) const = default;
};

DocumentId random_document_id();

// The base58check text of the id (what the repo protocol's documentId carries).
std::string to_base58check(DocumentId const& id);
base::Result<DocumentId> parse_base58check(std::string_view text);

// "automerge:" + the base58check text.
std::string document_url(DocumentId const& id);
// Accepts "automerge:<id>", optionally followed by "#…" (a heads suffix, ignored).
base::Result<DocumentId> parse_document_url(std::string_view url);

} // namespace orvo_ui::sync
