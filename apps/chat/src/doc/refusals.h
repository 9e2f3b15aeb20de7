#pragma once

// Reasons for refusing an action that more than one member gives, and that
// callers may recognise.

#include <string_view>

namespace chat::doc {

inline constexpr std::string_view only_the_author = "only the author can change this message";
inline constexpr std::string_view id_in_use = "that id is already in use";
inline constexpr std::string_view missing_id = "an id is needed";
inline constexpr std::string_view blank_name = "a name is needed";

} // namespace chat::doc
