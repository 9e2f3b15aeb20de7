// Screen sharing in a call: when a request may be made, what the desktop's
// answer does in each situation, the screen pipeline, and the screen sender
// following the agreed codec.

#include "call_fakes.h"

#include "media/call_continuity.h"
#include "media/screen_share.h"

#include "../support/scoped_env.h"

#include <gtest/gtest.h>

namespace chat::media {
namespace {

using namespace testing;
using orvo_ui::capture::ScreenStream;
using Grant = base::Result<ScreenStream>;

// No PipeWire daemon answers here: a granted node cannot be captured, which
// is the case where the share must still count as on.
ScopedEnv const no_pipewire("PIPEWIRE_RUNTIME_DIR", "/nonexistent-screen-share-test");

struct InCall {
    FakeHost host;
    CallSession call;
    RecordingTransport* transport = nullptr;

    InCall()
    {
        auto recording = std::make_unique<RecordingTransport>();
        transport = recording.get();
        call.media.media_transport = std::move(recording);
        call.local_call.muted = call.local_call.audio_only = true; // only the screen may send
        join_call(call, host, "c_voice");
        host.dispatched.clear();
    }
};

TEST(ScreenPipeline, ReadsTheGrantedNodeThroughTheDesktopsRemote)
{
    EXPECT_EQ(screen_pipeline(57, -1, 1280, 960),
              "pipewiresrc path=57 ! videoconvert ! videoscale ! video/x-raw,format=RGBA,width=1280,height=960"
              " ! appsink name=sink sync=false max-buffers=2 drop=true");
    EXPECT_EQ(screen_pipeline(57, 12, 1280, 960),
              "pipewiresrc fd=12 path=57 ! videoconvert ! videoscale ! video/x-raw,format=RGBA,width=1280,height=960"
              " ! appsink name=sink sync=false max-buffers=2 drop=true");
}

TEST(ScreenRequest, OnlyOneAtATimeAndOnlyWhenPermitted)
{
    InCall c;
    c.host.allowed = false;
    EXPECT_FALSE(request_screen_share(c.call, c.host, std::nullopt));
    EXPECT_TRUE(c.host.capture_requests.empty());

    c.host.allowed = true;
    EXPECT_TRUE(request_screen_share(c.call, c.host, "tok-1"));
    EXPECT_FALSE(request_screen_share(c.call, c.host, "tok-2")) << "a second request while one is pending";
    toggle_screen_share(c.call, c.host);
    EXPECT_EQ(c.host.capture_requests.size(), 1u);
    EXPECT_EQ(c.call.screen_request->token, "tok-1");

    poll_screen_request(c.call, c.host);
    EXPECT_TRUE(c.call.screen_request) << "no answer yet: still pending";
}

// The user asked (no token): a grant starts the share only while they are
// still in the call, not sharing and allowed; a refusal changes nothing.
TEST(ScreenRequest, TheUsersAnswerStartsTheShareOnlyWhereItStillFits)
{
    enum class Answer { Grant, Refusal, Vanished };
    struct Case {
        char const* name;
        Answer answer;
        bool left_call = false;
        bool forbidden = false;
        bool starts;
    };
    for (auto const& c : {Case{"grant", Answer::Grant, false, false, true},
                          Case{"grant after leaving", Answer::Grant, true, false, false},
                          Case{"grant once refused by the gate", Answer::Grant, false, true, false},
                          Case{"dialog closed", Answer::Refusal, false, false, false},
                          Case{"request ended unanswered", Answer::Vanished, false, false, false}}) {
        SCOPED_TRACE(c.name);
        InCall in;
        toggle_screen_share(in.call, in.host);
        if (c.left_call) leave_call(in.call, in.host);
        in.host.allowed = !c.forbidden;
        auto& sender = in.host.capture_requests.at(0);
        if (c.answer == Answer::Grant) sender.send(Grant(ScreenStream(4242, -1, nullptr)));
        else if (c.answer == Answer::Refusal) sender.send(Grant(base::error("the screen choice was cancelled")));
        else in.host.capture_requests.clear();
        in.host.dispatched.clear();

        maintain_call(in.call, in.host);
        poll_screen_request(in.call, in.host);
        EXPECT_FALSE(in.call.screen_request) << "answered: no longer pending";
        EXPECT_EQ(in.call.local_call.sharing, c.starts);
        EXPECT_EQ(in.call.media.screen_share_changed, c.starts);
        EXPECT_FALSE(in.call.media.call_notice) << "a refusal is not shown";
        maintain_call(in.call, in.host);
        auto const published = in.host.sent<action::SetScreenShare>();
        if (c.starts) EXPECT_EQ(published, (std::vector{action::SetScreenShare{"c_voice", "u_me", true}}));
        else EXPECT_TRUE(published.empty());
        EXPECT_TRUE(in.transport->sent.empty()) << "no PipeWire here: no screen packets";
        EXPECT_TRUE(in.call.continuity.continuity_reports.empty());
    }
}

TEST(ScreenRequest, AnUncapturableGrantStillSharesAndStopsNormally)
{
    InCall c;
    toggle_screen_share(c.call, c.host);
    c.host.capture_requests.at(0).send(Grant(ScreenStream(4242, -1, nullptr)));
    poll_screen_request(c.call, c.host);
    ASSERT_TRUE(c.call.local_call.sharing);
    EXPECT_FALSE(c.call.video.screen.capture);
    for (int frame = 0; frame < 3; ++frame) maintain_call(c.call, c.host);
    EXPECT_TRUE(c.transport->sent.empty());

    c.host.dispatched.clear();
    toggle_screen_share(c.call, c.host);
    EXPECT_FALSE(c.call.local_call.sharing);
    EXPECT_EQ(c.host.sent<action::SetScreenShare>(), (std::vector{action::SetScreenShare{"c_voice", "u_me", false}}));
    EXPECT_EQ(c.transport->unpublished, std::vector{MediaKind::ScreenShare});
}

// A restore asked with its continuity token: a grant shares and completes the
// restore; anything else fails it and leaves the call.
TEST(ScreenRequest, ARestoresAnswerCompletesOrFailsTheRestore)
{
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "granted" : "refused");
        InCall c;
        ASSERT_TRUE(request_screen_share(c.call, c.host, "tok-7"));
        if (granted) c.host.capture_requests.at(0).send(Grant(ScreenStream(4242, -1, nullptr)));
        else c.host.capture_requests.clear(); // closed without an answer
        poll_screen_request(c.call, c.host);
        EXPECT_EQ(c.call.local_call.sharing, granted);
        EXPECT_EQ(c.call.local_call.active, granted);
        EXPECT_FALSE(c.call.media.screen_share_changed);
        if (granted) {
            EXPECT_EQ(c.call.continuity.continuity_token, "tok-7");
            EXPECT_TRUE(c.call.continuity.resumed);
            EXPECT_TRUE(c.host.dispatched.empty());
        } else {
            EXPECT_EQ(c.call.continuity.continuity_reports,
                      std::vector<orvo_ui::realtime_continuity::Report>{
                          orvo_ui::realtime_continuity::FailedReport{"tok-7"}});
            EXPECT_EQ(c.host.dispatched, (std::vector<ChatAction>{action::LeaveCall{"c_voice", "u_me"}}));
        }
    }
}

TEST(ScreenSender, FollowsTheAgreedCodecAndKeepsItsSize)
{
    InCall c;
    auto& screen = c.call.video.screen;
    screen.sender.emplace(orvo_callstream::CodecId::Av1, 640, 360, video_frame_rate);
    // A legacy peer decodes H.264 only.
    c.host.people = {CallParticipant{"u_me", "ticket-me", {}}, CallParticipant{"u_old", "ticket-old", {}}};
    maintain_call(c.call, c.host);
    ASSERT_TRUE(screen.sender);
    EXPECT_EQ(screen.sender->codec(), orvo_callstream::CodecId::H264);
    EXPECT_EQ(screen.sender->width(), 640u);
    EXPECT_EQ(screen.sender->height(), 360u);
}

} // namespace
} // namespace chat::media
