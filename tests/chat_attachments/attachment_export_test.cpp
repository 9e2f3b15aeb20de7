// Saving a shared attachment under a directory: the name the document gives is
// kept inside it, and nothing already there is ever replaced.

#include "attachments_fixture.h"

#include "app/attachment_export.h"
#include "app/views/demo_pictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace chat;
using namespace chat::testing;

namespace {

} // namespace

TEST(AttachmentExport, NamesStayInsideTheDirectoryAndNumberBeforeTheExtension)
{
    struct Case {
        char const* name;
        unsigned number;
        char const* expected;
    };
    Case const cases[] = {
        {"shot.png", 0, "shot.png"},
        {"shot.png", 1, "shot (1).png"},
        {"archive.tar.gz", 2, "archive.tar (2).gz"},
        {"README", 3, "README (3)"},
        {".env", 1, ".env (1)"},
    };
    for (auto const& c : cases) EXPECT_EQ(numbered_file_name(c.name, c.number), c.expected) << c.name;
    EXPECT_EQ(safe_file_name("../../.bashrc"), ".bashrc");
    EXPECT_EQ(safe_file_name("notes/"), "file");
    EXPECT_EQ(safe_file_name(".."), "file");
    EXPECT_EQ(safe_file_name(""), "file");
    EXPECT_EQ(safe_file_name("plan v2.pdf"), "plan v2.pdf");
}

TEST(AttachmentExport, SavingAgainTakesTheNextFreeNameAndNeverOverwrites)
{
    Sandbox box;
    auto const key = store_text("the shared bytes");
    auto const downloads = box.root / "Downloads"; // made on the first save
    fs::create_directories(downloads);
    std::ofstream(downloads / "report (1).pdf") << "someone else's file";

    auto first = save_blob_copy(key, "report.pdf", downloads);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->filename(), "report.pdf");
    auto second = save_blob_copy(key, "report.pdf", downloads);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->filename(), "report (2).pdf");
    EXPECT_EQ(read_all(*first), "the shared bytes");
    EXPECT_EQ(read_all(*second), "the shared bytes");
    EXPECT_EQ(read_all(downloads / "report (1).pdf"), "someone else's file");

    auto escaped = save_blob_copy(key, "../outside.txt", downloads);
    ASSERT_TRUE(escaped) << escaped.error();
    EXPECT_EQ(escaped->parent_path(), downloads);
    EXPECT_FALSE(fs::exists(box.root / "outside.txt"));

    // The demo's pictures are painted, not stored: they save as the PNG the timeline shows.
    auto picture = save_blob_copy(views::demo_call_grid, "call-overlay-v3.png", downloads);
    ASSERT_TRUE(picture) << picture.error();
    auto painted = views::paint_demo_picture(views::demo_call_grid);
    ASSERT_TRUE(painted);
    EXPECT_EQ(read_all(*picture), std::string(painted->begin(), painted->end()));
}

TEST(AttachmentExport, FailuresSayWhyAndWriteNothing)
{
    Sandbox box;
    auto missing = save_blob_copy(std::string(64, 'a'), "gone.png", box.root / "Downloads");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "the shared file is not on this device");
    EXPECT_FALSE(fs::exists(box.root / "Downloads" / "gone.png"));

    auto const key = store_text("bytes");
    std::ofstream(box.root / "plain-file") << "in the way";
    auto blocked = save_blob_copy(key, "a.txt", box.root / "plain-file" / "sub");
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().starts_with("cannot make ")) << blocked.error();
}
