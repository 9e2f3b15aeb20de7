#include "call_fakes.h"

#include "media/call_cue.h"

#include <gtest/gtest.h>

namespace {

using namespace chat;
using namespace chat::media;
using namespace chat::media::testing;

TEST(JoinCall, DispatchesInOrderAndLeavesTheOldChannelFirst)
{
    FakeHost host;
    CallSession call;
    call.local_call.muted = true;
    call.local_call.deafened = true;
    call.local_call.sharing = true;
    join_call(call, host, "c_voice");

    EXPECT_EQ(host.kinds(), (std::vector{kind_of<action::JoinCall>, kind_of<action::SetCallTicket>,
                                         kind_of<action::SetCallVideoCaps>, kind_of<action::SetCallState>}));
    EXPECT_EQ(host.sent<action::SetCallTicket>()[0].ticket, "sim://local");
    auto const caps = host.sent<action::SetCallVideoCaps>()[0];
    EXPECT_EQ(caps.software_decode, realtime::CodecCapabilities::labels(call.local_capabilities->software_decode));
    // Muting carries over to the next call; deafening and sharing do not.
    EXPECT_EQ(host.sent<action::SetCallState>()[0], (action::SetCallState{"c_voice", "u_me", false, true, false, false}));
    EXPECT_TRUE(call.local_call.active);
    EXPECT_FALSE(call.local_call.sharing);
    EXPECT_EQ(host.cues, std::vector{true});
    EXPECT_EQ(call.last_cue, CallCue::Joined);

    host.dispatched.clear();
    join_call(call, host, "c_voice");
    EXPECT_TRUE(host.sent<action::LeaveCall>().empty());

    host.dispatched.clear();
    join_call(call, host, "c_other");
    ASSERT_GE(host.dispatched.size(), 2u);
    EXPECT_EQ(host.dispatched[0], ChatAction(action::LeaveCall{"c_voice", "u_me"}));
    EXPECT_EQ(host.dispatched[1], ChatAction(action::JoinCall{"c_other", "u_me"}));

    FakeHost refusing;
    refusing.allowed = false;
    CallSession idle;
    join_call(idle, refusing, "c_voice");
    EXPECT_TRUE(refusing.dispatched.empty());
    EXPECT_FALSE(idle.local_call.active);
}

TEST(JoinCall, JoiningAndLeavingPutTheCardBackIntoTheWindow)
{
    FakeHost host;
    CallSession call;
    orvo_ui::floating_surface::FloatingPlacement detached;
    detached.detach_to_desktop(orvo_ui::Rect{10, 20, 300, 200});
    call.local_call.placement = detached;
    call.local_call.desktop_shown = true;
    join_call(call, host, "c_voice");
    EXPECT_EQ(call.local_call.placement, orvo_ui::floating_surface::FloatingPlacement{});
    EXPECT_FALSE(call.local_call.desktop_shown);
    call.local_call.placement = detached;
    call.local_call.desktop_shown = true;
    leave_call(call, host);
    EXPECT_EQ(call.local_call.placement, orvo_ui::floating_surface::FloatingPlacement{});
    EXPECT_FALSE(call.local_call.desktop_shown);
}

TEST(CallControls, MuteAndDeafenFollowEachOther)
{
    FakeHost host;
    CallSession call;
    join_call(call, host, "c_voice");
    toggle_deafen(call, host); // deafening while unmuted also mutes
    EXPECT_TRUE(call.local_call.deafened);
    EXPECT_TRUE(call.local_call.muted);
    toggle_mute(call, host); // unmuting while deafened also undeafens
    EXPECT_FALSE(call.local_call.muted);
    EXPECT_FALSE(call.local_call.deafened);
    toggle_deafen(call, host);
    toggle_deafen(call, host); // undeafening leaves the microphone off
    EXPECT_TRUE(call.local_call.muted);
    EXPECT_FALSE(call.local_call.deafened);
    toggle_audio_only(call, host);
    EXPECT_EQ(host.sent<action::SetCallState>().back(), (action::SetCallState{"c_voice", "u_me", false, true, false, true}));

    // Outside a call the choices change but nothing is published.
    leave_call(call, host);
    host.dispatched.clear();
    toggle_mute(call, host);
    EXPECT_FALSE(call.local_call.muted);
    EXPECT_TRUE(host.dispatched.empty());

    host.allowed = false;
    toggle_mute(call, host);
    EXPECT_FALSE(call.local_call.muted);
}

TEST(CallControls, StartCallJoinsTheFirstVoiceChannelOrMakesOne)
{
    FakeHost host;
    host.channels = {channel("c_text", ChannelKind::Text, 0), channel("c_archived", ChannelKind::Voice, 1, true),
                     channel("c_late", ChannelKind::Voice, 9), channel("c_early", ChannelKind::Voice, 2)};
    CallSession call;
    start_call(call, host);
    EXPECT_EQ(call.local_call.channel, "c_early");
    start_call(call, host); // during a call only the stage opens
    EXPECT_TRUE(call.local_call.expanded);
    EXPECT_EQ(call.local_call.channel, "c_early");

    FakeHost bare;
    bare.channels = {channel("c_text", ChannelKind::Text, 0)};
    CallSession fresh;
    start_call(fresh, bare);
    auto const created = bare.sent<action::CreateChannel>();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].name, "Voice");
    EXPECT_EQ(created[0].kind, ChannelKind::Voice);
    EXPECT_EQ(created[0].category, "");
    EXPECT_EQ(created[0].id.rfind("c_", 0), 0u);
    EXPECT_EQ(created[0].id.size(), 34u);
    EXPECT_EQ(fresh.local_call.channel, created[0].id);
}

TEST(CallPeers, ConnectsOtherParticipantsWithTicketsOnly)
{
    FakeHost host;
    CallSession call;
    auto transport = std::make_unique<RecordingTransport>();
    auto* recorder = transport.get();
    call.media.media_transport = std::move(transport);
    host.people = {
        CallParticipant{"u_me", "ticket-me", std::nullopt},
        CallParticipant{"u_b", "ticket-b", VideoDecoders{{"av1"}, {"h264", "vp9", "mpeg2"}}},
        CallParticipant{"u_c", "", VideoDecoders{{"vp9"}, {"h264"}}},
        CallParticipant{"u_d", std::nullopt, VideoDecoders{{}, {"vp9"}}},
    };
    join_call(call, host, "c_voice");
    EXPECT_EQ(recorder->connected, std::vector<std::string>{"ticket-b"});
    EXPECT_EQ(recorder->retained, std::vector<std::string>{"ticket-b"});
    EXPECT_EQ(recorder->lists.subscriptions(), (std::vector<std::pair<std::string, MediaKind>>{{"u_b", MediaKind::Microphone}}));
    EXPECT_EQ(call.peer_decoders.size(), 3u);

    // u_b decodes AV1 in hardware but u_d only VP9, which u_c decodes in
    // hardware; a peer that never said is taken to decode H.264 only.
    call.local_capabilities = realtime::CodecCapabilities{{}, {}, {}, {realtime::VideoCodec::H264, realtime::VideoCodec::Vp9, realtime::VideoCodec::Av1}};
    EXPECT_EQ(negotiate_codec(call), realtime::VideoCodec::Vp9);
    call.peer_decoders.push_back(std::nullopt);
    EXPECT_EQ(negotiate_codec(call), std::nullopt);

    leave_call(call, host);
    EXPECT_TRUE(recorder->retained.empty());
    EXPECT_TRUE(recorder->lists.published().empty());
    EXPECT_EQ(call.last_cue, CallCue::Left);
}

TEST(CallControls, ShareScreenStopsWithoutPermissionAndAsksOnlyInACall)
{
    FakeHost host;
    CallSession call;
    toggle_screen_share(call, host); // outside a call nothing happens
    EXPECT_TRUE(host.capture_requests.empty());

    auto transport = std::make_unique<RecordingTransport>();
    auto* recorder = transport.get();
    call.media.media_transport = std::move(transport);
    join_call(call, host, "c_voice");
    host.allowed = false;
    toggle_screen_share(call, host); // starting is gated
    EXPECT_TRUE(host.capture_requests.empty());
    host.allowed = true;
    toggle_screen_share(call, host);
    EXPECT_EQ(host.capture_requests.size(), 1u);
    ASSERT_TRUE(call.screen_request);
    EXPECT_EQ(call.screen_request->token, std::nullopt); // asked by the user: no restore token
    EXPECT_FALSE(call.local_call.sharing); // until the desktop answers

    call.local_call.sharing = true; // the desktop answered and the share runs
    host.allowed = false;
    host.dispatched.clear();
    auto const changes = host.structure_changes;
    toggle_screen_share(call, host);
    EXPECT_FALSE(call.local_call.sharing);
    EXPECT_EQ(recorder->unpublished, std::vector{MediaKind::ScreenShare});
    EXPECT_EQ(host.sent<action::SetScreenShare>(), (std::vector{action::SetScreenShare{"c_voice", "u_me", false}}));
    EXPECT_EQ(host.structure_changes, changes + 1);
}

TEST(CallUpkeep, LeavingResetsTheCounterAndNotice)
{
    FakeHost host;
    CallSession call;
    call.local_call.muted = call.local_call.audio_only = true; // nothing is sent while in the call
    join_call(call, host, "c_voice");
    call.media.media_sequence = 41;
    call.media.call_notice = "Microphone stopped: …";
    maintain_call(call, host);
    EXPECT_EQ(call.media.media_sequence, 41u);
    leave_call(call, host);
    maintain_call(call, host);
    EXPECT_EQ(call.media.media_sequence, 0u);
    EXPECT_FALSE(call.media.call_notice);

    call.media.screen_share_changed = true;
    host.dispatched.clear();
    maintain_call(call, host);
    EXPECT_FALSE(call.media.screen_share_changed);
    EXPECT_TRUE(host.dispatched.empty()); // nothing to publish outside a call
}

TEST(CallCue, PipelineText)
{
    EXPECT_EQ(call_cue_pipeline(true), "audiotestsrc num-buffers=8 freq=523 volume=0.3 ! audioconvert ! autoaudiosink");
    EXPECT_EQ(call_cue_pipeline(false), "audiotestsrc num-buffers=8 freq=784 volume=0.3 ! audioconvert ! autoaudiosink");
}

} // namespace
