#pragma once

// Where a shared attachment leaves the chat: a copy under the user's download
// directory, or a copy handed to the desktop's default application.

#include "base/result.h"
#include "blobstore/blobstore.h"

#include <chrono>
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

// The bytes an attachment's blob names: a content key (bare or behind
// "orvo-blob://") from the shared store, a demo picture painted afresh.
base::Result<zozi::blobstore::Bytes> attachment_bytes(std::string_view blob);

// Copies the attachment's bytes into `dir` (made when missing) as the first
// free numbered name; an existing file is never replaced. Answers the path written.
base::Result<std::filesystem::path> save_blob_copy(std::string_view blob, std::string_view name,
                                                   std::filesystem::path const& dir);

// Where opened attachments are copied: "orvo-chat/opened" in the user's cache.
std::filesystem::path opened_copies_dir();

// Writes the attachment's bytes under `copies` (one directory per content, the
// file keeping its own name, read-only since edits would go nowhere) and asks
// the desktop to open it with the default application for its type. A copy
// left from an earlier open is replaced, so what opens is always the shared
// bytes. Answers the path handed over.
base::Result<std::filesystem::path> open_blob_with_desktop(std::string_view blob, std::string_view name,
                                                           std::filesystem::path const& copies);

// Removes the copies under `copies` last opened more than `max_age` ago; a
// copy still open in an application stays readable there until it closes.
void remove_stale_opened_copies(std::filesystem::path const& copies, std::chrono::seconds max_age);

} // namespace chat
