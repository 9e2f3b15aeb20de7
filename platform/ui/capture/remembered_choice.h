#pragma once

// The desktop's restore token for the screen the user chose last. The portal
// hands out a new one with every grant and takes each one only once; kept in
// a file, it lets the next run share the same screen without asking.

#include <filesystem>
#include <optional>
#include <string>

namespace orvo_ui::capture {

inline constexpr char const* SCREEN_CHOICE_FILE = "screen-capture-choice";

// Keeps the token in `file` from now on (read at once; written 0600 on every
// change); nothing keeps it in memory only.
void keep_choices_in(std::optional<std::filesystem::path> file);

std::optional<std::string> remembered_choice();
// Nothing forgets the choice (the token was used and no new one came).
void remember_choice(std::optional<std::string> token);

} // namespace orvo_ui::capture
