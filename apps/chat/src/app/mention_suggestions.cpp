/*
 * Supports "@" mentions in a text field. mention_query finds the word typed after an "@" before
 * the caret, mention_matches lists people whose names start with that word, and insert_mention
 * replaces the word with the chosen name. The query's "@" position ties the three together: it
 * bounds the word used for matching and marks where the replacement starts.
 */
#include "app/mention_suggestions.h"

#include "actions/text.h"

#include <algorithm>
#include <unordered_set>

namespace chat {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Longer than any name a person would type after "@": past this the word is not a mention.
constexpr std::size_t longest_query = 64;

} // namespace

std::optional<MentionQuery> mention_query(std::string_view text, std::size_t caret)
{
    caret = std::min(caret, text.size());
    auto const before = text.substr(0, caret);
    auto const at = before.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    // The "@" must start the text or follow whitespace, so "a@b" is no mention. With "hi @ad" and
    // the caret at 6, at is 3 and typed is "ad".
    if (at > 0 && !is_space(before[at - 1])) return std::nullopt;
    auto const typed = before.substr(at + 1);
    if (typed.size() > longest_query || typed.find_first_of("\n\r@") != std::string_view::npos) return std::nullopt;
    // A space may belong to a two-word name, but a word never starts with one.
    if (!typed.empty() && is_space(typed.front())) return std::nullopt;
    return MentionQuery {at, std::string(typed)};
}

std::vector<MentionCandidate> mention_matches(std::string_view typed, std::span<Person const> workspace_people,
                                              std::span<Person const> everyone, std::size_t limit)
{
    auto const folded = text::lower_case(typed);
    std::vector<MentionCandidate> out;
    std::unordered_set<std::string> listed;
    auto take = [&](std::span<Person const> people) {
        std::vector<MentionCandidate> group;
        for (auto const& person : people) {
            // Names are compared lower-cased as prefixes, so an empty query matches everyone with
            // a name. Workspace people come first, then everyone else; each person appears once by
            // id, each group is sorted by name, and the whole list is cut to limit.
            if (person.name.empty() || listed.contains(person.id)) continue;
            auto name = text::lower_case(person.name);
            if (!name.starts_with(folded)) continue;
            listed.insert(person.id);
            group.push_back({person.id, person.name, std::move(name), person.is_agent});
        }
        std::stable_sort(group.begin(), group.end(),
                         [](MentionCandidate const& a, MentionCandidate const& b) { return a.folded < b.folded; });
        out.insert(out.end(), group.begin(), group.end());
    };
    take(workspace_people);
    take(everyone);
    if (out.size() > limit) out.resize(limit);
    return out;
}

MentionInsertion insert_mention(std::string_view text, MentionQuery const& query, std::size_t caret,
                                std::string_view name)
{
    // The caret is clamped between the "@" and the end of the text. For "hi @ad there" with at 3,
    // caret 6 and name "Ada", the result is "hi @Ada there" with the caret at 3 + 5 = 8, just
    // after the inserted space.
    caret = std::clamp(caret, query.at, text.size());
    std::string replaced = "@" + std::string(name) + " ";
    std::string out(text.substr(0, query.at));
    out += replaced;
    // A space already after the caret does the separating.
    auto rest = text.substr(caret);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    out += rest;
    return {std::move(out), query.at + replaced.size()};
}

} // namespace chat
