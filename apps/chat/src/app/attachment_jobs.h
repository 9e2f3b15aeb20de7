#pragma once

// The attachment picker's background work: listing the shared directory and
// importing one file into the content store. Each job answers once, tagged
// with the request number that pairs the answer with the state that asked.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace chat {

// A file the attachment picker lists.
struct PickerFile {
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    bool is_video = false;
    bool operator==(PickerFile const&) const = default;
};

struct ListingAnswer {
    std::uint64_t request = 0;
    std::variant<std::vector<PickerFile>, std::string> files_or_error;
};

struct ImportedFile {
    std::string name;
    std::string key; // content key in the shared store
    std::uint64_t size = 0;
    std::string mime;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool is_video = false;
    bool operator==(ImportedFile const&) const = default;
};

struct ImportAnswer {
    std::uint64_t request = 0;
    std::variant<ImportedFile, std::string> file_or_error;
};

// What was captured when the file was chosen.
struct ImportInFlight {
    std::string channel;
    std::string person;
    std::uint64_t request = 0;
};

// A file dropped on the window while another was still being shared: it
// follows into the conversation that was open when it was dropped.
struct WaitingDrop {
    std::string channel;
    std::string path;
};

// Files larger than this are not shared.
inline constexpr std::uint64_t max_shared_file_bytes = 33'554'432;
// Files dropped at once beyond this many are refused rather than queued.
inline constexpr std::size_t max_waiting_drops = 64;
// A listing stops after this many files.
inline constexpr std::size_t max_listed_files = 200;

// The directory the picker lists: ORVO_CHAT_ATTACH_DIR when set (even empty),
// else "/var/workspace".
std::filesystem::path attach_dir();

// `path` when it lies inside `dir`, resolved by its text alone: a relative path
// is taken from `dir`, "." and ".." are folded, and no symbolic link is
// followed (the import then refuses to pass through one). The answer is
// `dir` joined with the part below it. Nothing when the path lies outside,
// is `dir` itself, or `dir` is empty.
std::optional<std::filesystem::path> path_in_attach_dir(std::filesystem::path const& dir,
                                                        std::filesystem::path const& path);

// By the text after the last "." (letter case ignored).
bool is_image_name(std::string_view name);
bool is_video_name(std::string_view name);

// The regular files under `dir`, descending into sub-directories, at most
// max_listed_files of them, sorted by lower-cased name. Symbolic links are never
// listed or followed, so nothing outside `dir` can appear in the list.
ListingAnswer list_attachments(std::filesystem::path const& dir, std::uint64_t request);

// Reads the file at `path` into the shared content store and reads it back to
// verify. The file is opened without following a final symbolic link; with
// `within`, every directory from there down is opened without following links
// either, so a listed path cannot be redirected outside that directory.
ImportAnswer import_attachment(std::filesystem::path const& path, std::uint64_t request,
                               std::optional<std::filesystem::path> const& within = std::nullopt);

} // namespace chat
