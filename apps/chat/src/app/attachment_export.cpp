#include "app/attachment_export.h"

#include "blobstore/blobstore.h"

#include <gio/gio.h>
#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace chat {

namespace {

// Larger than any shareable attachment: a name that keeps colliding is not worth more tries.
constexpr unsigned max_numbered_names = 10'000;

// Creates `path` only when nothing is there, so a file made meanwhile by anyone is kept.
base::Result<bool> write_new_file(std::filesystem::path const& path, zozi::blobstore::ByteView bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        return base::error(std::string("cannot create the file: ") + std::strerror(errno));
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(path.c_str());
            return base::error("cannot write the file: " + reason);
        }
        written += std::size_t(n);
    }
    if (::close(fd) != 0) {
        ::unlink(path.c_str());
        return base::error(std::string("cannot write the file: ") + std::strerror(errno));
    }
    return true;
}

base::Result<zozi::blobstore::Bytes> stored_bytes(std::string_view key)
{
    auto bytes = zozi::blobstore::get(key);
    if (!bytes) return base::error(std::string("the shared file is not on this device"));
    return std::move(*bytes);
}

} // namespace

std::string safe_file_name(std::string_view name)
{
    auto slash = name.find_last_of('/');
    auto last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return "file";
    return std::string(last);
}

std::string numbered_file_name(std::string_view name, unsigned number)
{
    if (number == 0) return std::string(name);
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) dot = name.size();
    return std::string(name.substr(0, dot)) + " (" + std::to_string(number) + ")" + std::string(name.substr(dot));
}

std::filesystem::path downloads_dir()
{
    if (char const* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return dir;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

base::Result<std::filesystem::path> save_blob_copy(std::string_view key, std::string_view name,
                                                   std::filesystem::path const& dir)
{
    auto bytes = stored_bytes(key);
    if (!bytes) return std::move(bytes).take_error();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return base::error("cannot make " + dir.string() + ": " + ec.message());
    auto const safe = safe_file_name(name);
    for (unsigned number = 0; number < max_numbered_names; ++number) {
        auto path = dir / numbered_file_name(safe, number);
        auto made = write_new_file(path, *bytes);
        if (!made) return std::move(made).take_error();
        if (*made) return path;
    }
    return base::error(std::string("every numbered name is taken"));
}

base::Result<void> open_blob_with_desktop(std::string_view key, std::string_view name)
{
    auto bytes = stored_bytes(key);
    if (!bytes) return std::move(bytes).take_error();
    // One directory per content key keeps the file's own name, which is what
    // tells the desktop its type and what the opened window shows.
    auto dir = std::filesystem::path(g_get_user_cache_dir()) / "orvo-chat" / "opened" / std::string(key);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return base::error("cannot make " + dir.string() + ": " + ec.message());
    auto path = dir / safe_file_name(name);
    if (!std::filesystem::exists(path, ec)) {
        auto made = write_new_file(path, *bytes);
        if (!made) return std::move(made).take_error();
    }
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        std::string reason = error ? error->message : "bad file name";
        g_clear_error(&error);
        return base::error(reason);
    }
    gboolean launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
    if (!launched) {
        std::string reason = error ? error->message : "no application opens this file";
        g_clear_error(&error);
        return base::error(reason);
    }
    return {};
}

} // namespace chat
