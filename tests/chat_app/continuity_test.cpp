#include "fixture.h"

#include "../persist/temp_dir.h"
#include "doc/records/record_json.h"
#include "media/call_continuity.h"
#include "model/participants.h"
#include "ui/continuity/continuity_service.h"

#include <gtest/gtest.h>

using namespace chat;
namespace continuity = orvo_ui::realtime_continuity;

namespace {

// One run of the application on the starter document, with the framework's
// continuity service over the data directory, frame by frame as the window
// loop drives them.
struct AppRun {
    crdt::Document& doc;
    ChatApp app;
    continuity::ContinuityService service;

    AppRun(crdt::Document& document, std::filesystem::path const& data) : doc(document), service(data / continuity::CONTINUATION_FILE)
    {
        app.starter_hint = true;
        app.current_workspace = app.rail_workspace = "ws_home";
        app.current_channel.clear();
        app.open_thread.reset();
        frame();
    }

    void frame()
    {
        service.frame(*app.continuity_hooks());
        app.sync(doc);
    }

    std::optional<CallParticipant> me_in(std::string_view channel) const
    {
        for (auto const& p : list_participants(doc, channel))
            if (p.user == app.local_identity.id) return p;
        return std::nullopt;
    }
};

TEST(ChatAppContinuity, ACallLeftOpenAtQuitIsBackAfterARestartUntilTheUserLeaves)
{
    TempDir data;
    auto const file = data.path() / continuity::CONTINUATION_FILE;
    crdt::Document doc;
    {
        AppRun first(doc, data.path());
        first.app.activate(control::VoiceChannel{"c_lounge"}, doc);
        first.app.activate(control::CallMute{}, doc);
        first.frame(); // offered
        first.frame(); // kept
        ASSERT_TRUE(first.service.kept());
        EXPECT_EQ(first.service.kept()->app_key, chat::media::CONTINUITY_APP);
        auto kept = decode_record<ChatCallContinuation>(first.service.kept()->continuation);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, (ChatCallContinuation{"ws_home", "c_lounge", {true, true, false, false}, {true, false, false, true}}));
        EXPECT_TRUE(std::filesystem::exists(file));
        // This run's endpoint, which the next run will not answer on.
        ASSERT_TRUE(first.app.dispatch_chat_action(doc, action::SetCallTicket{"c_lounge", "u_me", "ticket-of-the-first-run"}));
    }

    AppRun second(doc, data.path());
    EXPECT_TRUE(second.app.call.local_call.active);
    EXPECT_EQ(second.app.call.local_call.channel, "c_lounge");
    EXPECT_TRUE(second.app.call.local_call.muted);
    EXPECT_FALSE(second.app.call.last_cue) << "a restore is not a join";
    ASSERT_TRUE(second.me_in("c_lounge"));
    EXPECT_EQ(second.me_in("c_lounge")->ticket, "sim://local") << "peers dial this run's ticket";
    EXPECT_TRUE(second.me_in("c_lounge")->muted);
    second.frame(); // resumed
    EXPECT_TRUE(second.service.kept());
    EXPECT_TRUE(second.app.call.continuity.continuity_token);

    second.app.activate(control::CallLeave{}, doc);
    second.frame();
    EXPECT_FALSE(std::filesystem::exists(file)) << "a call the user left is not rejoined";

    AppRun third(doc, data.path());
    third.frame();
    EXPECT_FALSE(third.app.call.local_call.active);
}

TEST(ChatAppContinuity, ADepartureLeavesTheCallQuietly)
{
    TempDir data;
    crdt::Document doc;
    AppRun run(doc, data.path());
    run.app.activate(control::VoiceChannel{"c_lounge"}, doc);
    run.frame();
    run.frame();
    run.service.request_departure(*run.app.continuity_hooks());
    run.frame();
    EXPECT_FALSE(run.app.call.local_call.active);
    EXPECT_FALSE(run.me_in("c_lounge"));
    EXPECT_EQ(run.app.call.last_cue, chat::media::CallCue::Joined) << "no leaving cue";
    run.frame();
    EXPECT_FALSE(run.service.kept());
    EXPECT_FALSE(std::filesystem::exists(data.path() / continuity::CONTINUATION_FILE));
}

} // namespace
