#include "app/private_document.h"

#include "app/launch.h"
#include "doc/private_state.h"

#include <spdlog/spdlog.h>

namespace chat {

PrivateDocument::PrivateDocument() : m_file(orvo_ui::persist::DocumentFile::in_memory()) {}

PrivateDocument::PrivateDocument(std::unique_ptr<orvo_ui::persist::DocumentFile> file) : m_file(std::move(file)) {}

PrivateDocument& PrivateDocument::operator=(PrivateDocument&& other) noexcept
{
    if (this != &other) {
        close();
        m_file = std::move(other.m_file);
    }
    return *this;
}

PrivateDocument::~PrivateDocument() { close(); }

PrivateDocument PrivateDocument::open(std::optional<std::filesystem::path> const& data_dir)
{
    if (!data_dir) return PrivateDocument();
    auto path = *data_dir / doc::PRIVATE_DOCUMENT_FILE;
    auto opened = orvo_ui::persist::DocumentFile::open_path(path, APP_ID, orvo_ui::persist::DirectoryLock::HeldByProcess);
    if (!opened) {
        spdlog::error("chat: cannot open {}: {}; drafts stay in memory this time", path.string(), opened.error());
        return PrivateDocument();
    }
    auto file = std::move(opened).value();
    if (auto notice = file->take_notice()) spdlog::error("chat: {}", *notice);
    return PrivateDocument(std::move(file));
}

void PrivateDocument::save()
{
    if (auto saved = m_file->save_changes(); !saved) spdlog::error("chat: cannot save drafts: {}", saved.error());
}

void PrivateDocument::close()
{
    if (!m_file) return;
    if (auto saved = m_file->save_changes(); !saved) spdlog::error("chat: cannot save drafts: {}", saved.error());
}

} // namespace chat
