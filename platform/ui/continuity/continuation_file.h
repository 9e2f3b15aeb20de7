#pragma once

// The continuation kept between runs, as one small JSON file in the
// application's data directory.

#include "base/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orvo_ui::realtime_continuity {

inline constexpr char const* CONTINUATION_FILE = "call-continuation";

struct KeptContinuation {
    std::string token;
    std::string app_key;
    std::string continuation; // the application's own encoding

    bool operator==(KeptContinuation const&) const = default;
};

// Nothing when there is no file; an error when it cannot be read or does not
// hold a kept continuation.
base::Result<std::optional<KeptContinuation>> read_kept(std::filesystem::path const& path);

// Replaces the file whole (temporary file and rename), so a crash leaves the
// old continuation or the new one, never a mix.
base::Result<void> write_kept(std::filesystem::path const& path, KeptContinuation const& kept);

// A file that is already gone counts as removed.
base::Result<void> remove_kept(std::filesystem::path const& path);

} // namespace orvo_ui::realtime_continuity
