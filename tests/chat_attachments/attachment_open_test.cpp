// "Open" hands a copy of the shared bytes to the desktop's default application,
// found as every GIO program finds it. The suite's private desktop holds one
// handler for text and PNG files: a script that records the path it was given
// and the bytes it found there.

#include "attachments_fixture.h"
#include "private_desktop.h"

#include "app/attachment_export.h"
#include "app/views/demo_pictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace chat;
using namespace chat::testing;

namespace {

// What the handler was given: the path and the bytes it read there.
struct Opened {
    std::string path;
    std::string bytes;
};

class DesktopOpen : public ::testing::Test {
protected:
    fs::path const handled = private_desktop().root / "handled";
    fs::path const copies = private_desktop().root / "opened-copies";

    void SetUp() override
    {
        auto const& desktop = private_desktop();
        fs::create_directories(handled);
        auto script = desktop.root / "record-open.sh";
        if (!fs::exists(script)) {
            // The record lands in one rename, so the test never reads half of it.
            std::ofstream(script) << "#!/bin/sh\n"
                                  << "record=$(mktemp '" << desktop.root.string() << "/record.XXXXXX')\n"
                                  << "{ printf '%s\\n' \"$1\"; cat \"$1\"; } > \"$record\"\n"
                                  << "mv \"$record\" '" << handled.string() << "/'\n";
            fs::permissions(script, fs::perms::owner_all);
            fs::create_directories(desktop.data / "applications");
            std::ofstream(desktop.data / "applications" / "record-open.desktop")
                << "[Desktop Entry]\nType=Application\nName=Record open\nExec=" << script.string() << " %f\n"
                << "MimeType=text/plain;image/png;\n";
            std::ofstream(desktop.config / "mimeapps.list")
                << "[Default Applications]\ntext/plain=record-open.desktop\nimage/png=record-open.desktop\n";
        }
    }

    // The next file the handler recorded; waits for the launched process to run.
    std::optional<Opened> next_opened() const
    {
        for (int tries = 0; tries < 200; ++tries) {
            for (auto const& entry : fs::directory_iterator(handled)) {
                auto text = read_all(entry.path());
                fs::remove(entry.path());
                auto newline = text.find('\n');
                if (newline == std::string::npos) return Opened {text, {}};
                return Opened {text.substr(0, newline), text.substr(newline + 1)};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(DesktopOpen, TheDefaultApplicationGetsACopyOfTheSharedBytesUnderItsOwnName)
{
    Sandbox box;
    auto const key = store_text("minutes of the planning call\n");
    auto path = open_blob_with_desktop("orvo-blob://" + key, "plan notes.txt", copies);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, copies / key / "plan notes.txt");
    auto opened = next_opened();
    ASSERT_TRUE(opened) << "the handler never ran";
    EXPECT_EQ(opened->path, path->string());
    EXPECT_EQ(opened->bytes, "minutes of the planning call\n");
    EXPECT_EQ(fs::status(*path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // An application that wrote over the copy does not change what the next open shows.
    fs::permissions(*path, fs::perms::owner_write, std::filesystem::perm_options::add);
    std::ofstream(*path, std::ios::trunc) << "edited in the viewer";
    auto again = open_blob_with_desktop(key, "plan notes.txt", copies);
    ASSERT_TRUE(again) << again.error();
    opened = next_opened();
    ASSERT_TRUE(opened) << "the handler never ran again";
    EXPECT_EQ(opened->path, path->string());
    EXPECT_EQ(opened->bytes, "minutes of the planning call\n");
}

TEST_F(DesktopOpen, ADemoPictureOpensAsThePngTheTimelineShows)
{
    Sandbox box;
    auto path = open_blob_with_desktop(views::demo_shared_shot, "design-handoff.png", copies);
    ASSERT_TRUE(path) << path.error();
    auto opened = next_opened();
    ASSERT_TRUE(opened) << "the handler never ran";
    EXPECT_EQ(opened->path, path->string());
    EXPECT_EQ(fs::path(opened->path).filename(), "design-handoff.png");
    auto painted = views::paint_demo_picture(views::demo_shared_shot);
    ASSERT_TRUE(painted);
    EXPECT_EQ(opened->bytes, std::string(painted->begin(), painted->end()));
}

TEST_F(DesktopOpen, BytesNotOnThisDeviceOpenNothing)
{
    Sandbox box;
    auto missing = open_blob_with_desktop("orvo-blob://" + std::string(64, 'b'), "gone.txt", copies);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "the shared file is not on this device");
    auto unknown = open_blob_with_desktop("orvo-demo://nothing", "nothing.png", copies);
    ASSERT_FALSE(unknown);
    EXPECT_FALSE(fs::exists(copies / std::string(64, 'b')));
}

TEST(OpenedCopies, ThoseOlderThanTheirAgeAreRemovedAtStart)
{
    Sandbox box;
    auto const copies = box.root / "opened";
    auto const now = fs::file_time_type::clock::now();
    struct Case {
        char const* dir;
        std::chrono::hours age;
        bool kept;
    };
    Case const cases[] = {{"old", std::chrono::hours(25), false}, {"recent", std::chrono::hours(23), true},
                          {"fresh", std::chrono::hours(0), true}};
    for (auto const& c : cases) {
        fs::create_directories(copies / c.dir);
        std::ofstream(copies / c.dir / "copy.txt") << c.dir;
        fs::permissions(copies / c.dir / "copy.txt", fs::perms::owner_read); // as opened copies are
        fs::last_write_time(copies / c.dir, now - c.age);
    }
    remove_stale_opened_copies(copies, std::chrono::hours(24));
    for (auto const& c : cases) EXPECT_EQ(fs::exists(copies / c.dir), c.kept) << c.dir;

    remove_stale_opened_copies(box.root / "never-made", std::chrono::hours(24)); // nothing opened yet: no error
}
