#pragma once

#include <string_view>

namespace chat::media {

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
// Control characters are allowed; this is about encoding only.
bool is_well_formed_utf8(std::string_view text);

} // namespace chat::media
