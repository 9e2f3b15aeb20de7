// The picker's round trips through the background executor: opening, picking,
// the answers sync collects, and the message a finished import posts.

#include "attachments_fixture.h"
#include "private_desktop.h"

#include "app/attachment_flow.h"
#include "actions/vocabulary/vocabulary.h"
#include "app/chat_app.h"
#include "crdt/document.h"
#include "../support/scoped_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

using namespace chat;
using namespace chat::testing;

namespace {

struct Picker {
    Sandbox box;
    ScopedEnv env {"ORVO_CHAT_ATTACH_DIR", box.workspace.string()};
    crdt::Document doc;
    ChatApp app;

    Picker() { app.sync(doc); }

    // Collects answers until `done` holds (jobs run on the shared executor).
    template<typename Done>
    bool settle(Done done)
    {
        for (int i = 0; i < 500; ++i) {
            app.sync(doc);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool listed()
    {
        return settle([&] { return !app.listing_request; });
    }
    bool imported()
    {
        return settle([&] { return !app.import_in_flight && !app.import_answers; });
    }

    std::vector<Message const*> with_attachments() const
    {
        std::vector<Message const*> out;
        for (auto const& m : app.model.messages)
            if (m.attachment && attachment_blob(*m.attachment).size() == 64) out.push_back(&m);
        return out;
    }
};

} // namespace

TEST(AttachmentFlow, PickingAPictureSharesItAsAnImageOfItsSize)
{
    Picker p;
    auto png = png_picture(48, 27);
    p.box.write("call.png", png);
    p.box.write("notes.png", "not a picture at all");

    open_picker(p.app);
    EXPECT_TRUE(p.app.attach_panel_open);
    EXPECT_EQ(p.app.attachment_notice, "Loading attachments…");
    ASSERT_TRUE(p.listed());
    EXPECT_EQ(p.app.attachment_notice, std::nullopt);
    ASSERT_EQ(p.app.picker_files.size(), 2u);

    p.app.timeline_scroll = 120;
    pick_file(p.app, p.app.picker_files[0]);
    EXPECT_EQ(p.app.attachment_notice, "Preparing attachment…");
    ASSERT_TRUE(p.imported());
    EXPECT_EQ(p.app.attachment_notice, "Attachment shared");
    EXPECT_EQ(p.app.timeline_scroll, 0);
    EXPECT_FALSE(p.app.attach_panel_open) << "a successful share closes the picker";
    EXPECT_EQ(p.app.sharing.current_notice(std::chrono::steady_clock::now()), "Attachment shared");

    pick_file(p.app, p.app.picker_files[1]);
    ASSERT_TRUE(p.imported());

    auto shared = p.with_attachments();
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0]->author, "u_me");
    EXPECT_EQ(shared[0]->text, "");
    EXPECT_TRUE(shared[0]->id.starts_with("m_"));
    EXPECT_EQ(*shared[0]->attachment, Attachment(ImageAttachment {"call.png", zozi::blobstore::key_of(png), 48, 27}));
    EXPECT_EQ(*shared[1]->attachment,
              Attachment(FileAttachment {"notes.png", zozi::blobstore::key_of(zozi::blobstore::Bytes(
                                                          {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r',
                                                           'e', ' ', 'a', 't', ' ', 'a', 'l', 'l'})),
                                         20}))
        << "a picture whose size cannot be read is shared as a file";
}

TEST(AttachmentFlow, ClosingThePickerBeforeTheListingAnswersCancelsIt)
{
    Picker p;
    p.box.write("a.txt", "a");
    open_picker(p.app);
    p.app.attach_panel_open = false;
    ASSERT_TRUE(p.listed());
    EXPECT_EQ(p.app.attachment_notice, "Attachment picker cancelled");
    EXPECT_TRUE(p.app.picker_files.empty());
}

TEST(AttachmentFlow, FailuresEndAsOneNoticeLine)
{
    Picker p;
    fs::remove_all(p.box.workspace);
    open_picker(p.app);
    ASSERT_TRUE(p.listed());
    EXPECT_EQ(p.app.attachment_notice, "Attachment picker failed: workspace is unavailable");

    auto before = p.doc.heads();
    pick_file(p.app, PickerFile {(p.box.workspace / "gone.png").string(), "gone.png", 10, false});
    ASSERT_TRUE(p.imported());
    EXPECT_EQ(p.app.attachment_notice, "Attachment import failed: file is unavailable");
    EXPECT_EQ(p.doc.heads(), before) << "nothing else changes";
}

TEST(AttachmentFlow, AnAnswerForAnotherRequestIsStaleAndPostsNothing)
{
    Picker p;
    auto path = p.box.write("a.txt", "a");
    pick_file(p.app, PickerFile {path.string(), "a.txt", 1, false});
    ASSERT_TRUE(p.app.import_in_flight);
    p.app.import_in_flight->request += 1;
    ASSERT_TRUE(p.settle([&] { return !p.app.import_answers; }));
    EXPECT_EQ(p.app.attachment_notice, "Attachment import discarded: stale result");
    EXPECT_TRUE(p.with_attachments().empty());
}

TEST(AttachmentFlow, PermissionIsAskedBeforeStartingAndAgainBeforePosting)
{
    Picker p;
    auto path = p.box.write("a.txt", "a");
    p.app.permissions = orvo_ui::permissions::PermissionContext::read_only();
    open_picker(p.app);
    pick_file(p.app, PickerFile {path.string(), "a.txt", 1, false});
    EXPECT_FALSE(p.app.attach_panel_open);
    EXPECT_FALSE(p.app.import_in_flight);
    EXPECT_EQ(p.app.request_counter, 0u);

    p.app.permissions = orvo_ui::permissions::PermissionContext::permissive();
    pick_file(p.app, PickerFile {path.string(), "a.txt", 1, false});
    p.app.permissions = orvo_ui::permissions::PermissionContext::read_only();
    ASSERT_TRUE(p.imported());
    EXPECT_EQ(p.app.attachment_notice, "Attachment import cancelled: permission changed");
    EXPECT_TRUE(p.with_attachments().empty());
}

TEST(AttachmentFlow, AnExhaustedCounterStartsNothing)
{
    Picker p;
    p.app.request_counter = std::numeric_limits<std::uint64_t>::max();
    open_picker(p.app);
    EXPECT_FALSE(p.app.attach_panel_open);
    EXPECT_FALSE(p.app.listing_request);
    EXPECT_EQ(p.app.attachment_notice, "Attachment picker unavailable: request counter exhausted");
    pick_file(p.app, PickerFile {"/x", "x", 1, false});
    EXPECT_FALSE(p.app.import_in_flight);
    EXPECT_EQ(p.app.attachment_notice, "Attachment import unavailable: request counter exhausted");
}

TEST(AttachmentFlow, OneImportAtATime)
{
    Picker p;
    auto path = p.box.write("a.txt", "a");
    pick_file(p.app, PickerFile {path.string(), "a.txt", 1, false});
    auto first = p.app.import_in_flight->request;
    EXPECT_FALSE(start_import(p.app, "c_general", path.string()));
    EXPECT_EQ(p.app.import_in_flight->request, first);
    EXPECT_EQ(p.app.import_in_flight->channel, "c_crit") << "the conversation open when the file was chosen";
    ASSERT_TRUE(p.imported());
}

TEST(AttachmentFlow, TheImportOperationPostsIntoItsChannelOneAtATime)
{
    Picker p;
    auto path = p.box.write("report.txt", "quarterly");
    auto op = encode_chat_operation(operation::ImportAttachment {"c_general", path.string()});
    auto effect = orvo_actions::action::OperationType::Effect;
    EXPECT_EQ(p.app.handle_operation(effect, op.kind, op.json, p.doc), OperationAnswer::handled());
    EXPECT_EQ(p.app.handle_operation(effect, op.kind, op.json, p.doc),
              OperationAnswer::fail("attachment import was not accepted"));
    ASSERT_TRUE(p.imported());
    p.app.current_channel = "c_general";
    p.app.sync(p.doc);
    auto shared = p.with_attachments();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(attachment_name(*shared[0]->attachment), "report.txt");
}

TEST(AttachmentFlow, TheAttachmentKindFollowsWhatTheImportFound)
{
    std::string const key(64, 'a');
    struct Case {
        ImportedFile file;
        Attachment expected;
    };
    Case const cases[] = {
        {{"a.png", key, 10, "image/png", 640, 360, false}, ImageAttachment {"a.png", key, 640, 360}},
        {{"a.webm", key, 10, "video/webm", 0, 0, true}, VideoAttachment {"a.webm", key, 0, 0, 10}},
        {{"a.png", key, 10, "image/png", 640, 0, false}, FileAttachment {"a.png", key, 10}},
        {{"huge.png", key, 10, "image/png", 20000, 10, false}, FileAttachment {"huge.png", key, 10}},
        {{"bad\nname.txt", key, 3, "text/plain", 0, 0, false}, FileAttachment {"bad\xEF\xBF\xBDname.txt", key, 3}},
        {{std::string(300, 'n'), key, 3, "text/plain", 0, 0, false}, FileAttachment {std::string(255, 'n'), key, 3}},
    };
    for (auto const& test : cases) EXPECT_EQ(attachment_for(test.file), test.expected) << test.file.name;
}

TEST(AttachmentFlow, APostTheDocumentRefusesIsAFailedImportNotAShare)
{
    Picker p;
    auto path = p.box.write("a.txt", "a");
    pick_file(p.app, PickerFile {path.string(), "a.txt", 1, false});
    // The conversation goes while the file is read; the answer then has nowhere to post.
    ASSERT_TRUE(p.app.dispatch_chat_action(p.doc, action::DeleteChannel {"c_crit"}));
    ASSERT_TRUE(p.imported());
    EXPECT_EQ(p.app.attachment_notice, "Attachment import failed: conversation no longer exists");
    EXPECT_TRUE(p.with_attachments().empty());
}

TEST(AttachmentFlow, TheImportOperationTakesOnlyPathsInsideTheAttachDirectory)
{
    Picker p;
    auto const secret = p.box.outside / "identity.key";
    std::ofstream(secret) << "private";
    p.box.write("notes/plan.txt", "plan");
    fs::create_symlink(secret, p.box.workspace / "key-link.txt");
    fs::create_directory_symlink(p.box.outside, p.box.workspace / "outside-link");
    fs::create_directories(p.box.root / "workspace-twin");
    std::ofstream(p.box.root / "workspace-twin" / "x.txt") << "twin";

    auto const outside = OperationAnswer::fail("attachment path is outside the attachment directory");
    struct Row {
        std::string path;
        OperationAnswer answer;
        std::optional<std::string> notice; // after the import ran
    };
    auto const ws = p.box.workspace.string();
    Row const rows[] = {
        {secret.string(), outside, {}},
        {ws + "/../outside/identity.key", outside, {}},
        {"../outside/identity.key", outside, {}},
        {(p.box.root / "workspace-twin" / "x.txt").string(), outside, {}},
        {ws, outside, {}},
        {ws + "/notes/..", outside, {}},
        {"/etc/passwd", outside, {}},
        // Inside by their text, but a link is not followed when the file is opened.
        {ws + "/key-link.txt", OperationAnswer::handled(), "Attachment import failed: file is not shareable or exceeds 32 MiB"},
        {ws + "/outside-link/identity.key", OperationAnswer::handled(),
         "Attachment import failed: file is not shareable or exceeds 32 MiB"},
        {"notes/plan.txt", OperationAnswer::handled(), "Attachment shared"},
        {ws + "/notes/./../notes/plan.txt", OperationAnswer::handled(), "Attachment shared"},
    };
    auto const effect = orvo_actions::action::OperationType::Effect;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        p.app.attachment_notice.reset();
        auto const op = encode_chat_operation(operation::ImportAttachment {"c_general", row.path});
        EXPECT_EQ(p.app.handle_operation(effect, op.kind, op.json, p.doc), row.answer);
        ASSERT_TRUE(p.imported());
        EXPECT_EQ(p.app.attachment_notice, row.notice);
    }
    p.app.current_channel = "c_general";
    p.app.sync(p.doc);
    auto const shared = p.with_attachments();
    ASSERT_EQ(shared.size(), 2u);
    for (auto const* message : shared) EXPECT_EQ(attachment_name(*message->attachment), "plan.txt");
}

TEST(AttachmentFlow, AFileDroppedOnTheWindowIsSharedFromWhereverItLies)
{
    Picker p;
    auto png = png_picture(20, 10);
    auto dropped = p.box.outside / "dropped.png";
    std::ofstream(dropped, std::ios::binary).write(reinterpret_cast<char const*>(png.data()), std::streamsize(png.size()));
    auto const channel = p.app.current_channel;

    EXPECT_TRUE(p.app.handle_event(orvo_ui::FileDrop {dropped.string()}, p.doc));
    ASSERT_TRUE(p.imported());
    auto shared = p.with_attachments();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0]->channel, channel);
    EXPECT_EQ(*shared[0]->attachment, Attachment(ImageAttachment {"dropped.png", zozi::blobstore::key_of(png), 20, 10}));
    EXPECT_EQ(p.app.sharing.current_notice(std::chrono::steady_clock::now()), "Attachment shared");

    // The same checks as a picked file, and the notice says what went wrong.
    struct Case {
        fs::path path;
        char const* notice;
    };
    p.box.sized("big.bin", 33'554'433);
    Case const cases[] = {
        {p.box.outside / "missing.png", "Attachment import failed: file is unavailable"},
        {p.box.workspace / "big.bin", "Attachment import failed: file is not shareable or exceeds 32 MiB"},
        {p.box.outside, "Attachment import failed: file is not shareable or exceeds 32 MiB"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        p.app.handle_event(orvo_ui::FileDrop {c.path.string()}, p.doc);
        ASSERT_TRUE(p.imported());
        EXPECT_EQ(p.app.sharing.current_notice(std::chrono::steady_clock::now()), c.notice);
    }
    EXPECT_EQ(p.with_attachments().size(), 1u);
}

TEST(AttachmentFlow, TheCardButtonsReportInTheFooterOnceTheirWorkIsDone)
{
    Picker p;
    auto notice_after = [&](auto start) {
        start();
        EXPECT_TRUE(p.settle([&] { return p.app.export_answers.empty(); }));
        return p.app.sharing.current_notice(std::chrono::steady_clock::now()).value_or("");
    };
    // The demo's picture is painted, so it saves; its notes file was never stored here.
    EXPECT_EQ(notice_after([&] { save_attachment(p.app, "m_concept"); }), "Saved to Downloads as call-overlay-v3.png");
    EXPECT_TRUE(fs::exists(private_desktop().home / "Downloads" / "call-overlay-v3.png"));
    EXPECT_EQ(notice_after([&] { save_attachment(p.app, "m_concept"); }), "Saved to Downloads as call-overlay-v3 (1).png");
    EXPECT_EQ(notice_after([&] { open_attachment(p.app, "m_tomas"); }),
              "Could not open moq-over-mesh.md: the shared file is not on this device");
    EXPECT_EQ(notice_after([&] { save_attachment(p.app, "m_tomas"); }),
              "Could not save moq-over-mesh.md: the shared file is not on this device");
}

TEST(AttachmentFlow, FilesDroppedTogetherAreSharedOneAfterAnother)
{
    Picker p;
    std::vector<std::string> names = {"first.txt", "second.png", "third.txt"};
    for (auto const& name : names) {
        auto path = p.box.outside / name;
        if (name.ends_with(".png")) {
            auto png = png_picture(8, 6);
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(png.data()), std::streamsize(png.size()));
        } else {
            std::ofstream(path) << "notes in " << name;
        }
        p.app.handle_event(orvo_ui::FileDrop {path.string()}, p.doc);
    }
    auto const channel = p.app.current_channel;
    p.app.current_channel = "c_general"; // moving on does not send the rest elsewhere
    auto shared_in = [&](std::string const& id) {
        std::vector<std::string> out;
        for (auto const& messages : p.app.model.all_messages)
            for (auto const& m : messages)
                if (m.channel == id && m.attachment && attachment_blob(*m.attachment).size() == 64)
                    out.push_back(attachment_name(*m.attachment));
        return out;
    };
    ASSERT_TRUE(p.settle([&] { return shared_in(channel).size() == names.size() && !p.app.import_in_flight; }));
    EXPECT_EQ(shared_in(channel), names) << "in the order they were dropped";
    EXPECT_TRUE(p.app.waiting_drops.empty());
}
