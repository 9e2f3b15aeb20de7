#include "media/call_continuity.h"

#include "doc/records/record_json.h"
#include "ui/launch/window_loop.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

namespace chat::media {

namespace continuity = orvo_ui::realtime_continuity;

namespace {

std::optional<ChatCallContinuation> decode_valid(std::string_view encoded, char const* what)
{
    auto decoded = decode_record<ChatCallContinuation>(encoded);
    if (!decoded) {
        spdlog::warn("chat: ignoring the {} continuation: {}", what, decoded.error());
        return std::nullopt;
    }
    if (!is_valid_continuation(*decoded)) {
        spdlog::warn("chat: ignoring the {} continuation: not a valid call", what);
        return std::nullopt;
    }
    return std::move(decoded).value();
}

// Nothing is dispatched to join again: the document still holds us from the
// earlier run. Only this run's transport is new, so it is started, and its
// ticket replaces the earlier run's (the write is skipped when they are the
// same), or peers would keep dialling an endpoint that is gone.
void reconnect_restored_call(CallSession& call, CallHost& host)
{
    start_network_transport_if_allowed(call.media, {.on_arrival = orvo_ui::launch::wake_frame_loop});
    if (auto ticket = call.media.media_transport->ticket())
        host.dispatch(action::SetCallTicket{call.local_call.channel, host.local_person(), *ticket});
    call.media.media_transport->publish(MediaKind::Microphone);
}

} // namespace

std::optional<ChatCallContinuation> current_call_continuation(LocalCall const& local, std::vector<Channel> const& channels)
{
    if (!local.active) return std::nullopt;
    auto channel = std::find_if(channels.begin(), channels.end(), [&](Channel const& c) {
        return c.id == local.channel && c.kind == ChannelKind::Voice;
    });
    if (channel == channels.end()) return std::nullopt;
    ChatCallContinuation continuation{
        .workspace_id = channel->workspace,
        .channel_id = local.channel,
        .media = {.microphone = true, .camera = !local.audio_only, .screen_share = local.sharing, .share_audio = false},
        .controls = {.microphone_muted = local.muted,
                     .camera_muted = local.audio_only,
                     .screen_share_paused = false,
                     .share_audio_muted = true},
    };
    if (!is_valid_continuation(continuation)) return std::nullopt;
    return continuation;
}

void accept_launch_continuation(CallContinuity& state, std::string_view encoded)
{
    if (auto continuation = decode_valid(encoded, "launch")) state.launch_continuation = std::move(*continuation);
}

void accept_offer(CallContinuity& state, continuity::Offer const& offer)
{
    if (offer.app_key != CONTINUITY_APP) return;
    if (auto continuation = decode_valid(offer.continuation, "offered"))
        state.pending_continuation = PendingContinuation{offer.token, std::move(*continuation)};
}

void accept_notification(CallContinuity& state, continuity::Notification const& notification)
{
    using Kind = continuity::Notification::Kind;
    auto const& token = notification.token;
    bool const ours = state.continuity_token == token;
    bool const offered = state.pending_continuation && state.pending_continuation->token == token;
    switch (notification.kind) {
    case Kind::TokenIssued:
        state.continuity_token = token;
        state.offered = false;
        break;
    case Kind::TokenReleased:
        if (ours) state.continuity_token.reset();
        break;
    case Kind::OfferWithdrawn:
        if (offered) state.pending_continuation.reset();
        break;
    case Kind::Depart:
        if (ours) state.pending_departure = token;
        break;
    case Kind::Restore:
        if (offered) state.restore_pending = true;
        break;
    }
}

std::vector<continuity::Report> take_continuity_reports(CallContinuity& state, LocalCall const& local,
                                                        std::vector<Channel> const& channels)
{
    if (!state.continuity_token && !state.offered)
        if (auto current = current_call_continuation(local, channels)) {
            state.offered = true;
            state.continuity_reports.push_back(continuity::OfferReport{CONTINUITY_APP, encode_record(*current)});
        }
    if (std::exchange(state.resumed, false) && state.pending_continuation && local.active &&
        local.channel == state.pending_continuation->continuation.channel_id)
        state.continuity_reports.push_back(continuity::ResumedReport{state.pending_continuation->token});
    return std::exchange(state.continuity_reports, {});
}

void apply_departure(CallSession& call, CallHost& host)
{
    auto const departure = std::exchange(call.continuity.pending_departure, std::nullopt);
    auto& local = call.local_call;
    if (!departure || !local.active) return;
    host.dispatch(action::LeaveCall{local.channel, host.local_person()});
    for (auto kind : all_media_kinds) call.media.media_transport->unpublish(kind);
    call.media.media_transport->retain_peers({});
    clear_for_leaving(local);
    host.structure_changed();
}

void fail_restore(CallSession& call, CallHost& host, std::string const& token)
{
    auto& local = call.local_call;
    // Our entry in the document is left over from the earlier run; the call
    // is not coming back, so it goes too.
    if (local.active) host.dispatch(action::LeaveCall{local.channel, host.local_person()});
    clear_for_leaving(local);
    call.continuity.continuity_reports.push_back(continuity::FailedReport{token});
    call.continuity.pending_continuation.reset();
    host.structure_changed();
}

void apply_restore(CallSession& call, CallHost& host)
{
    auto& state = call.continuity;
    if (!std::exchange(state.restore_pending, false) || !state.pending_continuation) return;
    if (state.pending_continuation->continuation != state.launch_continuation) {
        state.pending_continuation.reset();
        return;
    }
    auto const pending = *state.pending_continuation;
    auto const& kept = pending.continuation;
    auto& local = call.local_call;
    enter_call(local, kept.channel_id);
    local.muted = kept.controls.microphone_muted;
    local.audio_only = kept.controls.camera_muted || !kept.media.camera;
    if (kept.media.screen_share && !kept.controls.screen_share_paused &&
        !request_screen_share(call, host, pending.token)) {
        fail_restore(call, host, pending.token);
        return;
    }
    local.sharing = false;
    state.continuity_token = pending.token;
    state.resumed = true;
    reconnect_restored_call(call, host);
    host.structure_changed();
}

} // namespace chat::media
