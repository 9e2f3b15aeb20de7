#include "doc/records/call_continuation.h"

#include <gtest/gtest.h>

namespace {

using namespace chat;

ChatCallContinuation with_ids(std::string workspace, std::string channel)
{
    return ChatCallContinuation{std::move(workspace), std::move(channel), {.microphone = true}, {}};
}

TEST(CallContinuationValidity, IdsAndMedia)
{
    struct Case {
        char const* name;
        ChatCallContinuation continuation;
        bool valid;
    };
    auto no_microphone = with_ids("ws", "c");
    no_microphone.media.microphone = false;
    auto shared_audio = with_ids("ws", "c");
    shared_audio.media.share_audio = true;
    auto everything_else_on = with_ids("ws", "c");
    everything_else_on.media.camera = everything_else_on.media.screen_share = true;
    everything_else_on.controls = {true, true, true, true};
    std::vector<Case> const cases{
        {"every allowed character", with_ids("Ws-0.9:_z", "AZaz09-.:_"), true},
        {"256 characters", with_ids(std::string(256, 'w'), std::string(256, 'c')), true},
        {"257 characters", with_ids("ws", std::string(257, 'c')), false},
        {"empty workspace", with_ids("", "c"), false},
        {"empty channel", with_ids("ws", ""), false},
        {"a space", with_ids("ws", "c 1"), false},
        {"a slash", with_ids("ws/1", "c"), false},
        {"not ASCII", with_ids("ws", "c\xc3\xa9"), false},
        {"microphone off", no_microphone, false},
        {"audio shared", shared_audio, false},
        {"the other flags on", everything_else_on, true},
    };
    for (auto const& c : cases) EXPECT_EQ(is_valid_continuation(c.continuation), c.valid) << c.name;
}

} // namespace
