#include "ui/capture/remembered_choice.h"

#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace orvo_ui::capture {
namespace {

struct Choice {
    std::mutex mutex;
    std::optional<std::filesystem::path> file;
    std::optional<std::string> token;
};

Choice& choice()
{
    static Choice kept;
    return kept;
}

std::optional<std::string> read_token(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string token((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (token.empty()) return std::nullopt;
    return token;
}

// Through a temporary file and a rename, readable by the owner only: the token
// lets whoever holds it share this screen without asking.
void write_token(std::filesystem::path const& file, std::optional<std::string> const& token)
{
    std::error_code error;
    if (!token) {
        std::filesystem::remove(file, error);
        return;
    }
    auto const temporary = file.string() + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        spdlog::warn("capture: cannot keep the screen choice in {}", file.string());
        return;
    }
    bool written = ::write(fd, token->data(), token->size()) == static_cast<ssize_t>(token->size());
    written = ::close(fd) == 0 && written;
    if (written) std::filesystem::rename(temporary, file, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        spdlog::warn("capture: cannot keep the screen choice in {}", file.string());
    }
}

} // namespace

void keep_choices_in(std::optional<std::filesystem::path> file)
{
    auto& kept = choice();
    std::lock_guard lock(kept.mutex);
    kept.file = std::move(file);
    kept.token = kept.file ? read_token(*kept.file) : std::nullopt;
}

std::optional<std::string> remembered_choice()
{
    auto& kept = choice();
    std::lock_guard lock(kept.mutex);
    return kept.token;
}

void remember_choice(std::optional<std::string> token)
{
    auto& kept = choice();
    std::lock_guard lock(kept.mutex);
    if (kept.token == token) return;
    kept.token = std::move(token);
    if (kept.file) write_token(*kept.file, kept.token);
}

} // namespace orvo_ui::capture
