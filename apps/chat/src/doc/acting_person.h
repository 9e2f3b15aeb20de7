#pragma once

// On whose behalf an action is applied. Changing a message is the author's
// right alone, and the local person keeps every id it had during a run, so
// its messages stay its own when the id changes.

#include <string>
#include <string_view>
#include <vector>

namespace chat::doc {

struct ActingPerson {
    std::string id; // empty: nobody in particular (an action that arrived without a person)
    std::vector<std::string> former_ids;

    bool is(std::string_view person) const;
};

} // namespace chat::doc
