#pragma once

// The list of people offered while an "@" word is typed in a composer: which
// word the caret ends, who matches it, and which entry is chosen.

#include "actions/mentions.h"
#include "model/records.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chat {

// The "@" word that ends at the caret: the "@" starts the text or follows white
// space, and what follows it up to the caret holds no line break.
struct MentionQuery {
    std::size_t at = 0;  // byte offset of the "@"
    std::string typed;   // the bytes between the "@" and the caret
    bool operator==(MentionQuery const&) const = default;
};
std::optional<MentionQuery> mention_query(std::string_view text, std::size_t caret);

// People whose name starts with the typed letters, in any case: the workspace's
// people first, then everyone else the document knows, each group by name; at most `limit`.
std::vector<MentionCandidate> mention_matches(std::string_view typed, std::span<Person const> workspace_people,
                                              std::span<Person const> everyone, std::size_t limit = 8);

struct MentionSuggestions {
    std::optional<MentionQuery> query;       // the word the list answers, while it is open
    std::vector<MentionCandidate> matches;
    std::size_t selected = 0;
    std::optional<std::size_t> dismissed_at; // Escape closes the list for this "@" only
    bool open() const { return query.has_value() && !matches.empty(); }
};

// The composer text with the query's word replaced by "@Name " and the caret after it.
struct MentionInsertion {
    std::string text;
    std::size_t caret = 0;
};
MentionInsertion insert_mention(std::string_view text, MentionQuery const& query, std::size_t caret,
                                std::string_view name);

} // namespace chat
