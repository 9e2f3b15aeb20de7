#pragma once

// Who the call shows: one tile per participant, the presenter of a shared
// screen, and the names written on tiles and captions.

#include "app/local_identity.h"
#include "media/call_session.h"
#include "model/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chat::views {

struct CallTile {
    std::string user;
    bool speaking = false;
    bool muted = false;
    bool audio_only = false;
    bool sharing = false;
    bool operator==(CallTile const&) const = default;
};

// The local user first, then every other participant in the channel's order.
std::vector<CallTile> call_tiles(media::LocalCall const& call, std::string const& local_person,
                                 std::vector<CallParticipant> const& participants);

// Who shares a screen: the local user when sharing, else the first other sharer.
std::optional<std::string> call_presenter(media::LocalCall const& call, std::string const& local_person,
                                          std::vector<CallParticipant> const& participants);

// "You" for the local person, the trimmed name, or "Someone (…)" with the id's tail.
std::string display_name_for(std::string_view user, LocalIdentity const& identity, std::vector<Person> const& people);

} // namespace chat::views
