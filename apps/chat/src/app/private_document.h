#pragma once

// The file of the private document (doc/private_state.h): in the data
// directory beside the shared one and kept the same way (appended changes,
// compaction, a torn tail dropped), but never shared. Without a data directory
// (screenshots, tests) it lives in memory.

#include "crdt/document.h"
#include "ui/persist/document_file.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace chat {

class PrivateDocument {
public:
    PrivateDocument(); // in memory
    // Opens or creates the file in `data_dir`, whose lock the shared document
    // already holds; a file that cannot be opened leaves the document in memory.
    static PrivateDocument open(std::optional<std::filesystem::path> const& data_dir);
    PrivateDocument(PrivateDocument&&) noexcept = default;
    PrivateDocument& operator=(PrivateDocument&&) noexcept;
    ~PrivateDocument(); // a clean exit saves what is left

    crdt::Document& document() { return m_file->document(); }
    crdt::Document const& document() const { return m_file->document(); }
    // Appends the changes made since the last save and flushes them; failures are logged.
    void save();

private:
    explicit PrivateDocument(std::unique_ptr<orvo_ui::persist::DocumentFile> file);
    void close();

    std::unique_ptr<orvo_ui::persist::DocumentFile> m_file;
};

} // namespace chat
