#include "call_fakes.h"
#include "doc/records/record_json.h"
#include "media/call_continuity.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace chat;
using namespace chat::media;
using namespace chat::media::testing;
namespace continuity = orvo_ui::realtime_continuity;
using Kind = continuity::Notification::Kind;

ChatCallContinuation kept_call()
{
    return ChatCallContinuation{
        .workspace_id = "ws_a",
        .channel_id = "c_voice",
        .media = {.microphone = true, .camera = true, .screen_share = false, .share_audio = false},
        .controls = {.microphone_muted = true, .camera_muted = false, .screen_share_paused = false, .share_audio_muted = true},
    };
}

// A call session on a recording transport, launched with `launched` (if any),
// offered `offered` under "tok-1" and asked to restore it.
struct Restoring {
    FakeHost host;
    CallSession call;
    RecordingTransport* transport = nullptr;

    Restoring(std::optional<ChatCallContinuation> const& launched, ChatCallContinuation const& offered,
              bool permitted = true)
    {
        host.allowed = permitted;
        auto recording = std::make_unique<RecordingTransport>();
        transport = recording.get();
        call.media.media_transport = std::move(recording);
        if (launched) accept_launch_continuation(call.continuity, encode_record(*launched));
        accept_offer(call.continuity, {"tok-1", CONTINUITY_APP, encode_record(offered)});
        accept_notification(call.continuity, {Kind::Restore, "tok-1"});
        apply_restore(call, host);
    }

    std::vector<continuity::Report> reports()
    {
        return take_continuity_reports(call.continuity, call.local_call, {channel("c_voice", ChannelKind::Voice, 0)});
    }
};

TEST(CallContinuation, DescribesTheCallInAKnownVoiceChannel)
{
    std::vector<Channel> const channels{channel("c_voice", ChannelKind::Voice, 0), channel("c_text", ChannelKind::Text, 1),
                                        channel("c bad", ChannelKind::Voice, 2)};
    LocalCall local;
    local.channel = "c_voice";
    EXPECT_EQ(current_call_continuation(local, channels), std::nullopt) << "not in a call";

    local.active = true;
    local.muted = true;
    EXPECT_EQ(current_call_continuation(local, channels), kept_call());

    local.audio_only = true;
    local.sharing = true;
    auto sharing = kept_call();
    sharing.media.camera = false;
    sharing.media.screen_share = true;
    sharing.controls.camera_muted = true;
    EXPECT_EQ(current_call_continuation(local, channels), sharing);

    for (auto const* elsewhere : {"c_text", "c_gone", "c bad"}) {
        local.channel = elsewhere;
        EXPECT_EQ(current_call_continuation(local, channels), std::nullopt) << elsewhere;
    }
}

TEST(CallContinuity, IgnoresWhatIsNotAValidContinuationForThisApplication)
{
    auto no_microphone = kept_call();
    no_microphone.media.microphone = false;
    auto shared_audio = kept_call();
    shared_audio.media.share_audio = true;
    auto empty_channel = kept_call();
    empty_channel.channel_id.clear();
    struct Case {
        char const* name;
        std::string app_key;
        std::string text;
    };
    std::vector<Case> const cases{
        {"another application", "dev.orvo.notes", encode_record(kept_call())},
        {"not JSON", CONTINUITY_APP, "{\"workspace_id\":"},
        {"an extra member", CONTINUITY_APP, encode_record(kept_call()).insert(1, "\"x\":1,")},
        {"no microphone", CONTINUITY_APP, encode_record(no_microphone)},
        {"shared audio", CONTINUITY_APP, encode_record(shared_audio)},
        {"empty channel", CONTINUITY_APP, encode_record(empty_channel)},
    };
    for (auto const& c : cases) {
        CallContinuity state;
        accept_offer(state, {"tok-1", c.app_key, c.text});
        EXPECT_FALSE(state.pending_continuation) << c.name;
        if (c.app_key == CONTINUITY_APP) {
            accept_launch_continuation(state, c.text);
            EXPECT_FALSE(state.launch_continuation) << c.name;
        }
    }
    CallContinuity state;
    accept_offer(state, {"tok-1", CONTINUITY_APP, encode_record(kept_call())});
    ASSERT_TRUE(state.pending_continuation);
    EXPECT_EQ(state.pending_continuation->token, "tok-1");
    EXPECT_EQ(state.pending_continuation->continuation, kept_call());
}

TEST(CallContinuity, NotificationsOnlyActOnTheirOwnToken)
{
    CallContinuity state;
    state.offered = true;
    accept_notification(state, {Kind::TokenIssued, "tok-1"});
    EXPECT_EQ(state.continuity_token, "tok-1");
    EXPECT_FALSE(state.offered);
    accept_offer(state, {"tok-2", CONTINUITY_APP, encode_record(kept_call())});

    for (auto kind : {Kind::TokenReleased, Kind::OfferWithdrawn, Kind::Depart, Kind::Restore})
        accept_notification(state, {kind, "tok-other"});
    EXPECT_EQ(state.continuity_token, "tok-1");
    EXPECT_TRUE(state.pending_continuation);
    EXPECT_FALSE(state.pending_departure);
    EXPECT_FALSE(state.restore_pending);

    accept_notification(state, {Kind::Depart, "tok-1"});
    EXPECT_EQ(state.pending_departure, "tok-1");
    accept_notification(state, {Kind::Restore, "tok-2"});
    EXPECT_TRUE(state.restore_pending);
    accept_notification(state, {Kind::OfferWithdrawn, "tok-2"});
    EXPECT_FALSE(state.pending_continuation);
    accept_notification(state, {Kind::TokenReleased, "tok-1"});
    EXPECT_FALSE(state.continuity_token);
}

TEST(CallContinuity, OffersTheCallOnceUntilTheTokenIsReleased)
{
    std::vector<Channel> const channels{channel("c_voice", ChannelKind::Voice, 0)};
    CallContinuity state;
    LocalCall local;
    EXPECT_TRUE(take_continuity_reports(state, local, channels).empty()) << "nothing to offer outside a call";

    local.active = true;
    local.channel = "c_voice";
    local.muted = true;
    auto const offer = continuity::Report{continuity::OfferReport{CONTINUITY_APP, encode_record(kept_call())}};
    EXPECT_EQ(take_continuity_reports(state, local, channels), std::vector{offer});
    EXPECT_TRUE(take_continuity_reports(state, local, channels).empty()) << "offered already";

    accept_notification(state, {Kind::TokenIssued, "tok-1"});
    EXPECT_TRUE(take_continuity_reports(state, local, channels).empty()) << "kept under a token";
    accept_notification(state, {Kind::TokenReleased, "tok-1"});
    EXPECT_EQ(take_continuity_reports(state, local, channels), std::vector{offer});
}

TEST(CallRestore, ResumesWithoutJoiningAgainButPublishesThisRunsTicket)
{
    Restoring r(kept_call(), kept_call());
    auto const& local = r.call.local_call;
    EXPECT_TRUE(local.active);
    EXPECT_EQ(local.channel, "c_voice");
    EXPECT_TRUE(local.muted);
    EXPECT_FALSE(local.audio_only);
    EXPECT_FALSE(local.sharing);
    EXPECT_EQ(r.call.continuity.continuity_token, "tok-1");
    // The only action: the earlier run's ticket in the document is stale.
    EXPECT_EQ(r.host.dispatched, (std::vector<ChatAction>{action::SetCallTicket{"c_voice", "u_me", "ticket-me"}}));
    EXPECT_EQ(r.transport->lists.published(), std::vector{MediaKind::Microphone});
    EXPECT_TRUE(r.host.cues.empty());
    EXPECT_TRUE(r.host.capture_requests.empty());
    EXPECT_EQ(r.reports(), std::vector<continuity::Report>{continuity::ResumedReport{"tok-1"}});
    EXPECT_TRUE(r.reports().empty()) << "resumed is reported once";
}

TEST(CallRestore, EntersTheCallAsAJoinDoes)
{
    FakeHost host;
    CallSession call;
    call.local_call.expanded = true;
    call.local_call.deafened = true;
    call.local_call.placement.detach_to_desktop({10, 20, 300, 200});
    accept_launch_continuation(call.continuity, encode_record(kept_call()));
    accept_offer(call.continuity, {"tok-1", CONTINUITY_APP, encode_record(kept_call())});
    accept_notification(call.continuity, {Kind::Restore, "tok-1"});
    apply_restore(call, host);
    EXPECT_TRUE(call.local_call.active);
    EXPECT_FALSE(call.local_call.expanded);
    EXPECT_FALSE(call.local_call.deafened);
    EXPECT_EQ(call.local_call.placement, orvo_ui::floating_surface::FloatingPlacement{});

    host.dispatched.clear();
    apply_restore(call, host); // the flag was taken
    EXPECT_TRUE(host.dispatched.empty());
}

TEST(CallRestore, CameraOffWhenMutedOrNotInUse)
{
    struct Case {
        bool camera;
        bool camera_muted;
        bool audio_only;
    };
    for (auto c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true}, Case{false, true, true}}) {
        auto kept = kept_call();
        kept.media.camera = c.camera;
        kept.controls.camera_muted = c.camera_muted;
        Restoring r(kept, kept);
        EXPECT_EQ(r.call.local_call.audio_only, c.audio_only) << c.camera << c.camera_muted;
    }
}

TEST(CallRestore, DropsAContinuationThatDiffersFromTheLaunchOne)
{
    using Change = std::function<void(ChatCallContinuation&)>;
    std::vector<std::pair<char const*, Change>> const changes{
        {"workspace", [](auto& c) { c.workspace_id = "ws_b"; }},
        {"channel", [](auto& c) { c.channel_id = "c_other"; }},
        {"microphone", [](auto& c) { c.media.microphone = false; }},
        {"camera", [](auto& c) { c.media.camera = false; }},
        {"screen share", [](auto& c) { c.media.screen_share = true; }},
        {"share audio", [](auto& c) { c.media.share_audio = true; }},
        {"microphone muted", [](auto& c) { c.controls.microphone_muted = false; }},
        {"camera muted", [](auto& c) { c.controls.camera_muted = true; }},
        {"screen share paused", [](auto& c) { c.controls.screen_share_paused = true; }},
        {"share audio muted", [](auto& c) { c.controls.share_audio_muted = false; }},
    };
    for (auto const& [name, change] : changes) {
        auto offered = kept_call();
        change(offered);
        Restoring r(kept_call(), offered);
        EXPECT_FALSE(r.call.local_call.active) << name;
        EXPECT_FALSE(r.call.continuity.pending_continuation) << name;
        EXPECT_FALSE(r.call.continuity.continuity_token) << name;
        EXPECT_TRUE(r.host.dispatched.empty()) << name;
        EXPECT_TRUE(r.reports().empty()) << name << ": dropped without a report";
    }
    Restoring never_launched(std::nullopt, kept_call());
    EXPECT_FALSE(never_launched.call.local_call.active);
    EXPECT_TRUE(never_launched.host.dispatched.empty());
}

TEST(CallRestore, AScreenShareIsAskedForAgainWithTheToken)
{
    auto sharing = kept_call();
    sharing.media.screen_share = true;

    Restoring refused(sharing, sharing, false); // the gate refuses: no request can be made
    EXPECT_TRUE(refused.host.capture_requests.empty());
    EXPECT_FALSE(refused.call.local_call.active);
    EXPECT_FALSE(refused.call.continuity.pending_continuation);
    EXPECT_FALSE(refused.call.continuity.continuity_token);
    EXPECT_EQ(refused.host.dispatched, (std::vector<ChatAction>{action::LeaveCall{"c_voice", "u_me"}}));
    EXPECT_EQ(refused.reports(), std::vector<continuity::Report>{continuity::FailedReport{"tok-1"}});

    Restoring asked(sharing, sharing);
    EXPECT_EQ(asked.host.capture_requests.size(), 1u);
    ASSERT_TRUE(asked.call.screen_request);
    EXPECT_EQ(asked.call.screen_request->token, "tok-1");
    EXPECT_TRUE(asked.call.local_call.active);
    EXPECT_FALSE(asked.call.local_call.sharing) << "sharing starts when the capture answers";

    auto paused = sharing;
    paused.controls.screen_share_paused = true;
    Restoring not_asked(paused, paused);
    EXPECT_TRUE(not_asked.host.capture_requests.empty());
    EXPECT_TRUE(not_asked.call.local_call.active);
}

TEST(CallDeparture, LeavesWithoutACueAndStopsEveryKindOfMedia)
{
    FakeHost host;
    CallSession call;
    auto recording = std::make_unique<RecordingTransport>();
    auto* transport = recording.get();
    call.media.media_transport = std::move(recording);
    join_call(call, host, "c_voice");
    accept_notification(call.continuity, {Kind::TokenIssued, "tok-1"});
    call.local_call.placement.detach_to_desktop({10, 20, 300, 200});
    host.dispatched.clear();

    accept_notification(call.continuity, {Kind::Depart, "tok-1"});
    apply_departure(call, host);
    EXPECT_FALSE(call.local_call.active);
    EXPECT_EQ(call.local_call.placement, orvo_ui::floating_surface::FloatingPlacement{});
    EXPECT_EQ(host.dispatched, (std::vector<ChatAction>{action::LeaveCall{"c_voice", "u_me"}}));
    EXPECT_EQ(transport->unpublished, (std::vector{MediaKind::Microphone, MediaKind::CameraUnit, MediaKind::ScreenShare,
                                                   MediaKind::CameraFrame}));
    EXPECT_TRUE(transport->retained.empty());
    EXPECT_EQ(host.cues, std::vector{true}) << "only the joining cue";
    EXPECT_FALSE(call.continuity.pending_departure);

    // Asked for outside a call, a departure is taken and does nothing.
    host.dispatched.clear();
    call.continuity.pending_departure = "tok-1";
    apply_departure(call, host);
    EXPECT_TRUE(host.dispatched.empty());
    EXPECT_FALSE(call.continuity.pending_departure);
}

} // namespace
