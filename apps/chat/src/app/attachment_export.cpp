/*
 * Turns a shared attachment's blob into a file on disk. attachment_bytes resolves the blob to
 * bytes, either a painted demo picture or an entry from the blobstore. save_blob_copy then writes
 * those bytes under the first free numbered name and never touches an existing file.
 * open_blob_with_desktop instead writes a read-only copy into a per-content cache directory
 * through a temporary file and a rename, then hands it to GIO's default application.
 * remove_stale_opened_copies prunes those per-content directories by age, and every failure comes
 * back as a base::Result carrying errno or GLib text.
 */
#include "app/attachment_export.h"

#include "app/views/attachment_card_rules.h"
#include "app/views/demo_pictures.h"

#include <gio/gio.h>
#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace chat {

namespace {

// Larger than any shareable attachment: a name that keeps colliding is not worth more tries.
constexpr unsigned max_numbered_names = 10'000;

// Reads errno when called, so callers build the reason before calling close or unlink, either of
// which may overwrite errno.
std::string errno_text(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

// Writes all of `bytes` to `fd` and closes it; on failure `path` is removed.
base::Result<void> write_and_close(int fd, std::filesystem::path const& path, zozi::blobstore::ByteView bytes)
{
    // Loops because write may store only part of the buffer. EINTR retries the same slice, and a
    // zero return counts as failure so the loop cannot spin forever.
    std::size_t written = 0;
    while (written < bytes.size()) {
        auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            auto reason = errno_text("cannot write the file");
            ::close(fd);
            ::unlink(path.c_str());
            return base::error(reason);
        }
        written += std::size_t(n);
    }
    // A failing close can be the first report of a lost write, so the partly written file is
    // removed then as well.
    if (::close(fd) != 0) {
        auto reason = errno_text("cannot write the file");
        ::unlink(path.c_str());
        return base::error(reason);
    }
    return {};
}

// Creates `path` only when nothing is there, so a file made meanwhile by anyone is kept.
base::Result<bool> write_new_file(std::filesystem::path const& path, zozi::blobstore::ByteView bytes)
{
    // O_EXCL makes creating and checking one step. EEXIST answers false ("taken, try another
    // name"), while any other error ends the search with a message.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        return base::error(errno_text("cannot create the file"));
    }
    auto written = write_and_close(fd, path, bytes);
    if (!written) return std::move(written).take_error();
    return true;
}

// Puts a read-only file with `bytes` at `path`, replacing whatever was there in one step.
base::Result<void> replace_file(std::filesystem::path const& path, zozi::blobstore::ByteView bytes)
{
    // The temporary file sits in the target's own directory so that rename stays on one filesystem
    // and swaps the file in whole; mkostemp fills in the XXXXXX.
    std::string temp = (path.parent_path() / ".opening-XXXXXX").string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return base::error(errno_text("cannot create the file"));
    ::fchmod(fd, 0444);
    auto written = write_and_close(fd, temp, bytes);
    if (!written) return written;
    // The rename replaces any earlier copy at once, so a reader sees either the old file or the
    // complete new one, never a half-written one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        auto reason = errno_text("cannot write the file");
        ::unlink(temp.c_str());
        return base::error(reason);
    }
    return {};
}

base::Result<void> make_directory(std::filesystem::path const& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return base::error("cannot make " + dir.string() + ": " + ec.message());
    return {};
}

base::Result<void> launch_default_application(std::filesystem::path const& path)
{
    GError* error = nullptr;
    // g_filename_to_uri fails on a relative path, so `path` must be absolute; the message from
    // GLib's error becomes the reason.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        std::string reason = error ? error->message : "bad file name";
        g_clear_error(&error);
        return base::error(reason);
    }
    // No launch context is passed, so GIO launches with its defaults.
    gboolean launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
    if (!launched) {
        std::string reason = error ? error->message : "no application opens this file";
        g_clear_error(&error);
        return base::error(reason);
    }
    return {};
}

} // namespace

std::string safe_file_name(std::string_view name)
{
    // Only '/' separates components. "a/b/c.txt" gives "c.txt", while "dir/" leaves an empty last
    // part and gives "file".
    auto slash = name.find_last_of('/');
    auto last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return "file";
    return std::string(last);
}

std::string numbered_file_name(std::string_view name, unsigned number)
{
    if (number == 0) return std::string(name);
    // The number goes before the last dot unless that dot is the first character. ("photo.jpg", 2)
    // gives "photo (2).jpg", ("archive.tar.gz", 1) gives "archive.tar (1).gz", and (".env", 1)
    // gives ".env (1)".
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) dot = name.size();
    return std::string(name.substr(0, dot)) + " (" + std::to_string(number) + ")" + std::string(name.substr(dot));
}

std::filesystem::path downloads_dir()
{
    // GLib can answer null or an empty string when no download directory is configured; both fall
    // back to ~/Downloads.
    if (char const* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return dir;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

base::Result<zozi::blobstore::Bytes> attachment_bytes(std::string_view blob)
{
    // Demo blobs are painted rather than looked up. For other blobs the prefix is stripped, so a
    // prefixed key and a bare key reach the same store entry.
    if (blob.starts_with(views::demo_scheme_prefix)) return views::paint_demo_picture(blob);
    if (blob.starts_with(views::blob_scheme_prefix)) blob.remove_prefix(views::blob_scheme_prefix.size());
    auto bytes = zozi::blobstore::get(blob);
    if (!bytes) return base::error(std::string("the shared file is not on this device"));
    return std::move(*bytes);
}

base::Result<std::filesystem::path> save_blob_copy(std::string_view blob, std::string_view name,
                                                   std::filesystem::path const& dir)
{
    auto bytes = attachment_bytes(blob);
    if (!bytes) return std::move(bytes).take_error();
    if (auto made = make_directory(dir); !made) return std::move(made).take_error();
    auto const safe = safe_file_name(name);
    // Number 0 tries the plain name first, then "(1)" onward. An existing file moves on to the
    // next number, but any other write error stops the loop at once.
    for (unsigned number = 0; number < max_numbered_names; ++number) {
        auto path = dir / numbered_file_name(safe, number);
        auto made = write_new_file(path, *bytes);
        if (!made) return std::move(made).take_error();
        if (*made) return path;
    }
    return base::error(std::string("every numbered name is taken"));
}

std::filesystem::path opened_copies_dir()
{
    return std::filesystem::path(g_get_user_cache_dir()) / "orvo-chat" / "opened";
}

base::Result<std::filesystem::path> open_blob_with_desktop(std::string_view blob, std::string_view name,
                                                           std::filesystem::path const& copies)
{
    auto bytes = attachment_bytes(blob);
    if (!bytes) return std::move(bytes).take_error();
    // One directory per content keeps the file's own name, which is what tells
    // the desktop its type and what the opened window shows.
    auto dir = copies / zozi::blobstore::key_of(*bytes);
    // Made on every open, since the cache may have been pruned since the last open of the same
    // content.
    if (auto made = make_directory(dir); !made) return std::move(made).take_error();
    auto path = dir / safe_file_name(name);
    // Always rewritten, even when the copy already exists, so the file opened matches the stored
    // bytes.
    if (auto written = replace_file(path, *bytes); !written) return std::move(written).take_error();
    if (auto launched = launch_default_application(path); !launched) return std::move(launched).take_error();
    return path;
}

void remove_stale_opened_copies(std::filesystem::path const& copies, std::chrono::seconds max_age)
{
    std::error_code ec;
    // Anything whose modification time is older than now minus max_age is removed. With max_age of
    // one day, a directory last written two days ago goes.
    auto const oldest_kept = std::filesystem::file_time_type::clock::now() - max_age;
    for (auto it = std::filesystem::directory_iterator(copies, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        // Every open renames its copy into the content's directory, which dates the directory.
        std::error_code entry_ec;
        auto when = it->last_write_time(entry_ec);
        // An entry whose time cannot be read is kept. Removal errors are ignored, and an error
        // while iterating ends the sweep.
        if (entry_ec || when >= oldest_kept) continue;
        std::filesystem::remove_all(it->path(), entry_ec);
    }
}

} // namespace chat
