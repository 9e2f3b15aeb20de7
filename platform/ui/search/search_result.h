#pragma once

// What a search answers: one line of the palette, and the action it runs.

#include "actions/address.h"
#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvo_ui::search::provider {

struct SearchResult {
    std::string title;
    std::string group; // results are shown under their group's name
    // What choosing the result does; see `action_target`.
    std::string target;
    std::optional<std::string> detail;   // second line
    std::optional<std::string> subtitle; // small text beside the title
    std::uint32_t score = 0;
    // A presentation hint of the provider's choosing; 0xFF: none.
    std::uint8_t code = unset_code;

    static constexpr std::uint8_t unset_code = 0xFF;

    // The target that runs `address`: 0x01, "action", 0x1F, then the encoded address.
    static std::string action_target(orvo_actions::door::ActionAddress const& address);
    // The address an action target names; fails for any other target.
    base::Result<orvo_actions::door::ActionAddress> action_address() const;

    bool operator==(SearchResult const&) const = default;
};

} // namespace orvo_ui::search::provider
