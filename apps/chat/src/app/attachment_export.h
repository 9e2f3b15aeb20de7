#pragma once

// Where a shared attachment leaves the chat: a copy under the user's download
// directory, or a copy handed to the desktop's default application.

#include "base/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace chat {

// A name from the document made safe to create in a directory: its last
// path component, and "file" when that names nothing ("", ".", "..").
std::string safe_file_name(std::string_view name);

// "name.ext" for 0, "name (1).ext" for 1, and so on; a leading dot is part of
// the stem (".env (1)"), and only the last extension counts.
std::string numbered_file_name(std::string_view name, unsigned number);

// The user's download directory (XDG), else "Downloads" in the home directory.
std::filesystem::path downloads_dir();

// Copies the stored bytes under `key` into `dir` (made when missing) as the
// first free numbered name; an existing file is never replaced. Answers the
// path written.
base::Result<std::filesystem::path> save_blob_copy(std::string_view key, std::string_view name,
                                                   std::filesystem::path const& dir);

// Writes the bytes to this user's cache (once per content key) and asks the
// desktop to open them with the default application for their type.
base::Result<void> open_blob_with_desktop(std::string_view key, std::string_view name);

} // namespace chat
