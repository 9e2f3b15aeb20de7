#include "media/call_session.h"

#include "doc/ids.h"
#include "realtime/local_capabilities.h"
#include "ui/launch/window_loop.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace chat::media {
namespace {

realtime::CodecCapabilities const& capabilities(CallSession& call)
{
    if (!call.local_capabilities)
        call.local_capabilities = realtime::gst_impl::local_capabilities();
    return *call.local_capabilities;
}

realtime::CodecSet codecs_from_labels(std::vector<std::string> const& labels)
{
    realtime::CodecSet codecs;
    for (auto const& text : labels)
        if (auto codec = realtime::codec_for_label(text)) codecs.push_back(*codec);
    return realtime::make_codec_set(std::move(codecs));
}

// What a refused packet stops.
class SessionSources final : public MediaSources {
public:
    explicit SessionSources(CallSession& call) : m_call(call) {}
    void stop_microphone() override { m_call.audio.microphone.reset(); }
    void stop_camera() override { m_call.video.stop_camera(); }
    void stop_screen_share() override { media::stop_screen_share(m_call); }

private:
    CallSession& m_call;
};

void send_microphone(CallSession& call, CallHost& host)
{
    auto& local = call.local_call;
    auto& microphone = call.audio.microphone;
    if (local.muted || local.deafened || !host.permitted()) {
        microphone.reset();
        return;
    }
    if (!microphone && !(microphone = MicrophoneCapture::start()))
        return; // tried again next frame
    SessionSources sources(call);
    for (auto& packet : microphone->drain()) {
        if (!send_media(call.media, local.sharing, sources, host.local_person(), MediaKind::Microphone,
                        packet_timestamp(call.media.media_sequence, AudioPlayback::packet_ms), std::move(packet)))
            break;
    }
}

void send_camera_if_wanted(CallSession& call, CallHost& host)
{
    auto& local = call.local_call;
    if (local.audio_only || !host.permitted()) {
        call.video.stop_camera();
        return;
    }
    SessionSources sources(call);
    send_camera(call.video, call.media, local.sharing, sources, host.local_person(), negotiate_codec(call));
}

void play_received_audio(CallSession& call, MediaPacket const& packet)
{
    if (call.local_call.deafened)
        return;
    auto& playbacks = call.audio.playbacks;
    auto playback = playbacks.find(packet.sender);
    if (playback == playbacks.end()) {
        auto started = AudioPlayback::start();
        if (!started)
            return; // tried again with the next packet
        playback = playbacks.emplace(packet.sender, std::move(*started)).first;
    }
    playback->second.push(packet.payload);
}

void note_heard(CallSession& call, std::string const& sender)
{
    if (std::find(call.heard_from.begin(), call.heard_from.end(), sender) != call.heard_from.end())
        return;
    call.heard_from.push_back(sender);
    spdlog::info("call: media from {} arrived", sender);
}

void play_cue(CallSession& call, CallHost& host, CallCue cue)
{
    host.play_call_cue(cue == CallCue::Joined);
    call.last_cue = cue;
}

} // namespace

void enter_call(LocalCall& local, std::string const& channel)
{
    local.active = true;
    local.channel = channel;
    local.expanded = false;
    local.deafened = false;
    local.sharing = false;
    local.placement = {};
    local.desktop_shown = false;
}

void clear_for_leaving(LocalCall& local)
{
    local.active = false;
    local.expanded = false;
    local.sharing = false;
    local.placement = {};
    local.desktop_shown = false;
}

void join_call(CallSession& call, CallHost& host, std::string const& channel)
{
    if (!host.permitted())
        return;
    auto& local = call.local_call;
    auto const& me = host.local_person();
    if (local.active && local.channel != channel)
        host.dispatch(action::LeaveCall{local.channel, me});
    enter_call(local, channel);
    start_network_transport_if_allowed(call.media, {.on_arrival = orvo_ui::launch::wake_frame_loop});
    host.dispatch(action::JoinCall{channel, me});
    if (auto ticket = call.media.media_transport->ticket())
        host.dispatch(action::SetCallTicket{channel, me, *ticket});
    auto const& caps = capabilities(call);
    host.dispatch(action::SetCallVideoCaps{channel, me, realtime::CodecCapabilities::labels(caps.hardware_decode),
                                           realtime::CodecCapabilities::labels(caps.software_decode)});
    publish_call_state(call, host);
    call.media.media_transport->publish(MediaKind::Microphone);
    connect_call_peers(call, host);
    play_cue(call, host, CallCue::Joined);
    host.structure_changed();
}

void publish_call_state(CallSession& call, CallHost& host)
{
    auto const& local = call.local_call;
    if (!local.active)
        return;
    host.dispatch(action::SetCallState{local.channel, host.local_person(), !local.muted, local.muted, local.deafened,
                                       local.audio_only});
}

void publish_screen_share(CallSession& call, CallHost& host)
{
    auto const& local = call.local_call;
    if (local.active)
        host.dispatch(action::SetScreenShare{local.channel, host.local_person(), local.sharing});
}

void connect_call_peers(CallSession& call, CallHost& host)
{
    if (!call.local_call.active)
        return;
    auto const& me = host.local_person();
    auto const participants = host.participants(call.local_call.channel);
    call.peer_decoders.clear();
    std::vector<std::string> tickets;
    for (auto const& participant : participants) {
        if (participant.user == me)
            continue;
        call.peer_decoders.push_back(participant.video_decoders);
        if (participant.ticket && !participant.ticket->empty())
            tickets.push_back(*participant.ticket);
    }
    auto& transport = *call.media.media_transport;
    transport.retain_peers(tickets);
    for (auto const& participant : participants) {
        if (participant.user == me || !participant.ticket || participant.ticket->empty())
            continue;
        transport.connect(*participant.ticket);
        transport.subscribe(participant.user, MediaKind::Microphone);
    }
}

std::optional<realtime::VideoCodec> negotiate_codec(CallSession& call)
{
    std::vector<realtime::CodecCapabilities> peers;
    for (auto const& decoders : call.peer_decoders) {
        if (!decoders) {
            peers.push_back(realtime::CodecCapabilities::legacy_peer());
            continue;
        }
        peers.push_back({codecs_from_labels(decoders->hardware), codecs_from_labels(decoders->software), {}, {}});
    }
    return realtime::negotiate(capabilities(call), peers);
}

void start_call(CallSession& call, CallHost& host)
{
    if (!host.permitted())
        return;
    if (call.local_call.active) {
        call.local_call.expanded = !call.local_call.expanded;
        host.structure_changed();
        return;
    }
    auto channels = host.workspace_channels();
    std::erase_if(channels, [](Channel const& c) { return c.archived; });
    std::stable_sort(channels.begin(), channels.end(), [](Channel const& a, Channel const& b) { return a.order < b.order; });
    auto voice = std::find_if(channels.begin(), channels.end(), [](Channel const& c) { return c.kind == ChannelKind::Voice; });
    if (voice != channels.end()) {
        join_call(call, host, voice->id);
        return;
    }
    auto const id = doc::new_id("c_");
    host.dispatch(action::CreateChannel{host.current_workspace(), "", id, "Voice", ChannelKind::Voice});
    join_call(call, host, id);
}

void toggle_participants(CallSession& call) { call.local_call.participants_open = !call.local_call.participants_open; }

void toggle_mute(CallSession& call, CallHost& host)
{
    if (!host.permitted())
        return;
    auto& local = call.local_call;
    local.muted = !local.muted;
    if (!local.muted)
        local.deafened = false;
    publish_call_state(call, host);
}

void toggle_deafen(CallSession& call, CallHost& host)
{
    if (!host.permitted())
        return;
    auto& local = call.local_call;
    local.deafened = !local.deafened;
    if (local.deafened)
        local.muted = true;
    publish_call_state(call, host);
}

void toggle_audio_only(CallSession& call, CallHost& host)
{
    if (!host.permitted())
        return;
    call.local_call.audio_only = !call.local_call.audio_only;
    publish_call_state(call, host);
}

void toggle_expanded(CallSession& call, CallHost& host)
{
    call.local_call.expanded = !call.local_call.expanded;
    host.structure_changed();
}

void toggle_screen_share(CallSession& call, CallHost& host)
{
    auto& local = call.local_call;
    if (!local.active)
        return;
    if (local.sharing) {
        local.sharing = false;
        stop_screen_share(call);
        publish_screen_share(call, host);
        host.structure_changed();
        return;
    }
    if (!request_screen_share(call, host, std::nullopt))
        return;
    poll_screen_request(call, host);
    // A desktop that answered at once has already started the share.
    if (local.sharing)
        publish_screen_share(call, host);
}

void leave_call(CallSession& call, CallHost& host)
{
    auto& local = call.local_call;
    if (!local.active)
        return;
    host.dispatch(action::LeaveCall{local.channel, host.local_person()});
    call.media.media_transport->unpublish(MediaKind::Microphone);
    call.media.media_transport->retain_peers({});
    clear_for_leaving(local);
    play_cue(call, host, CallCue::Left);
    host.structure_changed();
}

void maintain_call(CallSession& call, CallHost& host)
{
    if (call.local_call.active) {
        connect_call_peers(call, host);
        if (call.local_call.active) {
            send_microphone(call, host);
            send_camera_if_wanted(call, host);
            send_screen(call, host);
            for (auto const& packet : receive_media(call.media, host.local_person())) {
                note_heard(call, packet.sender);
                if (packet.kind == MediaKind::Microphone)
                    play_received_audio(call, packet);
                else
                    receive_video(call.video, packet);
            }
        }
    } else {
        if (call.video.screen.capture || call.video.screen.sender)
            stop_screen_share(call);
        call.audio = {};
        call.video = {};
        call.heard_from.clear();
        reset_call_media(call.media);
    }
    if (call.media.screen_share_changed) {
        publish_screen_share(call, host);
        call.media.screen_share_changed = false;
        host.structure_changed();
    }
}

} // namespace chat::media
