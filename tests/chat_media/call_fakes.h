#pragma once

// Small fakes of the application around a call: a host that records what the
// call dispatched, and a transport that records whom it reached.

#include "media/call_session.h"

#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace chat::media::testing {

// GStreamer's test sources and sink stand in for the microphone, camera and
// speakers: ranked first, they are what the pipelines' automatic elements pick.
inline int const test_devices =
    setenv("GST_PLUGIN_FEATURE_RANK", "audiotestsrc:MAX,fakeaudiosink:MAX,videotestsrc:MAX", 1);

// A recording host: what the call dispatched, with a participant list the
// test controls, on a loopback transport.
struct FakeHost final : CallHost {
    bool allowed = true;
    std::string me = "u_me";
    std::string workspace = "ws_a";
    std::vector<Channel> channels;
    std::vector<CallParticipant> people;
    std::vector<ChatAction> dispatched;
    std::vector<bool> cues;
    int structure_changes = 0;
    // The sending ends of the screen requests the call made: the test answers.
    std::vector<orvo_ui::exec::AnswerSender<base::Result<orvo_ui::capture::ScreenStream>>> capture_requests;

    bool permitted() override { return allowed; }
    bool dispatch(ChatAction const& action) override
    {
        dispatched.push_back(action);
        return true;
    }
    std::string const& local_person() const override { return me; }
    std::vector<CallParticipant> participants(std::string_view) const override { return people; }
    std::string const& current_workspace() const override { return workspace; }
    std::vector<Channel> workspace_channels() const override { return channels; }
    void structure_changed() override { ++structure_changes; }
    void play_call_cue(bool joining) override { cues.push_back(joining); }
    orvo_ui::capture::ScreenCaptureAnswer request_screen_capture() override
    {
        auto [sender, receiver] = orvo_ui::exec::one_answer<base::Result<orvo_ui::capture::ScreenStream>>();
        capture_requests.push_back(std::move(sender));
        return receiver;
    }

    template <typename A>
    std::vector<A> sent() const
    {
        std::vector<A> out;
        for (auto const& action : dispatched)
            if (auto const* a = std::get_if<A>(&action)) out.push_back(*a);
        return out;
    }
    // The kinds of what was dispatched, in order, by their index in ChatAction.
    std::vector<std::size_t> kinds() const
    {
        std::vector<std::size_t> out;
        for (auto const& action : dispatched) out.push_back(action.index());
        return out;
    }
};

template <typename A>
constexpr std::size_t kind_of = [] {
    ChatAction probe = A{};
    return probe.index();
}();

// A transport that records connects, retains and sends, to see whom the call
// reaches and what, and hands the call what a test put in its inbox.
struct RecordingTransport final : MediaTransport {
    std::vector<std::string> connected;
    std::vector<std::string> retained;
    std::vector<MediaKind> unpublished;
    std::vector<MediaPacket> sent;
    std::vector<MediaPacket> inbox; // what peers "sent", drained on the next frame
    MediaBookkeeping lists;
    bool is_networked() const override { return false; }
    std::optional<std::string> ticket() const override { return "ticket-me"; }
    bool connect(std::string const& ticket) override
    {
        connected.push_back(ticket);
        return true;
    }
    void publish(MediaKind kind) override { lists.publish(kind); }
    void unpublish(MediaKind kind) override
    {
        unpublished.push_back(kind);
        lists.unpublish(kind);
    }
    void subscribe(std::string const& person, MediaKind kind) override { lists.subscribe(person, kind); }
    bool send(MediaPacket packet) override
    {
        sent.push_back(std::move(packet));
        return true;
    }
    std::vector<MediaPacket> drain() override { return std::exchange(inbox, {}); }
    void retain_peers(std::span<std::string const> tickets) override { retained.assign(tickets.begin(), tickets.end()); }
};

inline Channel channel(std::string id, ChannelKind kind, std::uint32_t order, bool archived = false)
{
    return Channel{std::move(id), "ws_a", "", "name", "", kind, order, archived};
}

} // namespace chat::media::testing
