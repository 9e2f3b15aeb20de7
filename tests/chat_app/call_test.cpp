#include "fixture.h"

#include "model/participants.h"

#include <gtest/gtest.h>

using namespace chat;

namespace {

struct StarterApp {
    crdt::Document doc;
    ChatApp app;

    StarterApp()
    {
        app.starter_hint = true;
        app.current_workspace = app.rail_workspace = "ws_home";
        app.current_channel.clear();
        app.open_thread.reset();
        app.sync(doc);
    }

    CallParticipant const* me_in(std::string_view channel)
    {
        static std::vector<CallParticipant> people;
        people = list_participants(doc, channel);
        for (auto const& p : people)
            if (p.user == app.local_identity.id) return &p;
        return nullptr;
    }
};

TEST(ChatAppCall, AVoiceRowJoinsAndLeaveRemovesTheLocalUser)
{
    StarterApp s;
    s.app.activate(control::VoiceChannel{"c_lounge"}, s.doc);
    ASSERT_TRUE(s.app.call.local_call.active);
    auto const* me = s.me_in("c_lounge");
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->ticket, "sim://local");
    EXPECT_TRUE(me->video_decoders.has_value());
    EXPECT_TRUE(me->talking);

    s.app.activate(control::CallMute{}, s.doc);
    EXPECT_TRUE(s.me_in("c_lounge")->muted);
    EXPECT_FALSE(s.me_in("c_lounge")->talking);

    s.app.activate(control::CallLeave{}, s.doc);
    EXPECT_FALSE(s.app.call.local_call.active);
    EXPECT_EQ(s.me_in("c_lounge"), nullptr);
}

TEST(ChatAppCall, AVoiceChannelActivatedAsAChannelJoinsItsCall)
{
    StarterApp s;
    s.app.activate(control::Channel{"c_lounge"}, s.doc);
    ASSERT_TRUE(s.app.call.local_call.active);
    EXPECT_EQ(s.app.call.local_call.channel, "c_lounge");
    EXPECT_NE(s.me_in("c_lounge"), nullptr);
}

TEST(ChatAppCall, CallControlsRespectThePermissionGate)
{
    StarterApp s;
    s.app.permissions = orvo_ui::permissions::PermissionContext::deny_all();
    s.app.activate(control::VoiceChannel{"c_lounge"}, s.doc);
    s.app.activate(control::StartCall{}, s.doc);
    EXPECT_FALSE(s.app.call.local_call.active);
    EXPECT_EQ(s.me_in("c_lounge"), nullptr);
}

} // namespace
