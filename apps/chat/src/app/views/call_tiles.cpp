/*
 * Builds the tiles a call shows, finds who presents a shared screen, and produces the names used
 * on tiles and captions. The local user always comes first, taken from the local call state; a
 * matching participant entry is skipped so it does not appear twice.
 */
#include "app/views/call_tiles.h"

#include <algorithm>
#include <fmt/format.h>

namespace chat::views {

std::vector<CallTile> call_tiles(media::LocalCall const& call, std::string const& local_person,
                                 std::vector<CallParticipant> const& participants)
{
    // The local user counts as speaking whenever unmuted; others must also be reported as talking.
    std::vector<CallTile> tiles {{local_person, !call.muted, call.muted, call.audio_only, call.sharing}};
    for (auto const& p : participants) {
        if (p.user == local_person) continue;
        tiles.push_back({p.user, p.talking && !p.muted, p.muted, p.audio_only, p.sharing});
    }
    return tiles;
}

std::optional<std::string> call_presenter(media::LocalCall const& call, std::string const& local_person,
                                          std::vector<CallParticipant> const& participants)
{
    if (call.sharing) return local_person;
    for (auto const& p : participants)
        if (p.sharing && p.user != local_person) return p.user;
    return std::nullopt;
}

namespace {

std::string_view trimmed(std::string_view text)
{
    // Only ASCII whitespace is trimmed.
    auto const space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// The last four characters of the id's part before its first '@' or ':'.
std::string short_id(std::string_view user)
{
    // With no '@' or ':' the whole id is the head. An id that starts with one of them gives an
    // empty head, and the whole id is shown.
    std::string_view head = user.substr(0, user.find_first_of("@:"));
    if (head.empty()) return std::string(user);
    // Four characters, not bytes: continuation bytes belong to the character before them.
    std::size_t start = head.size();
    // The loop counts only bytes that are not UTF-8 continuation bytes, so "abécd" keeps "bécd",
    // which is five bytes.
    for (int kept = 0; kept < 4 && start > 0;) {
        --start;
        if ((static_cast<unsigned char>(head[start]) & 0xC0) != 0x80) ++kept;
    }
    return std::string(head.substr(start));
}

} // namespace

std::string display_name_for(std::string_view user, LocalIdentity const& identity, std::vector<Person> const& people)
{
    // The local user is always "You", even when the model holds a name for them.
    if (identity.is_local(user)) return "You";
    auto const it = std::find_if(people.begin(), people.end(), [&](Person const& p) { return p.id == user; });
    if (it != people.end()) {
        auto const name = trimmed(it->name);
        if (!name.empty()) return std::string(name);
    }
    return fmt::format("Someone ({})", short_id(user));
}

} // namespace chat::views
