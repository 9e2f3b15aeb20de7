#pragma once

// The call's side of the framework's realtime continuity: the continuation
// that describes the call, the hooks the framework calls, and the two steps
// at the start of every sync that leave a call on request and restore one
// kept across a restart.

#include "media/call_session.h"
#include "model/records.h"
#include "ui/continuity/hooks.h"

#include <optional>
#include <string_view>
#include <vector>

namespace chat::media {

// The application's continuity key; offers for any other key are not ours.
inline constexpr char const* CONTINUITY_APP = "dev.orvo.chat";

// The call as a continuation: only while in a voice channel of `channels`, and
// only when the result is valid.
std::optional<ChatCallContinuation> current_call_continuation(LocalCall const& local,
                                                              std::vector<Channel> const& channels);

// The hooks. Continuations arrive in their stored encoding; one that does not
// decode, is not valid or comes with another key is ignored.
void accept_launch_continuation(CallContinuity& state, std::string_view encoded);
void accept_offer(CallContinuity& state, orvo_ui::realtime_continuity::Offer const& offer);
void accept_notification(CallContinuity& state, orvo_ui::realtime_continuity::Notification const& notification);
std::vector<orvo_ui::realtime_continuity::Report> take_continuity_reports(CallContinuity& state, LocalCall const& local,
                                                                          std::vector<Channel> const& channels);

// First step of the sync: a departure asked for while in a call leaves it
// without a cue and stops publishing every kind of media.
void apply_departure(CallSession& call, CallHost& host);

// A restore that cannot get its screen back: the call is left, "failed" is
// reported with the token and the pending continuation dropped.
void fail_restore(CallSession& call, CallHost& host, std::string const& token);

// Second step of the sync: a restore asked for brings the call record back
// into the kept channel without joining again, when the offered continuation
// is the one this run was launched with.
void apply_restore(CallSession& call, CallHost& host);

} // namespace chat::media
