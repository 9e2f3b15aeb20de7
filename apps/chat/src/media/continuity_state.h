#pragma once

// What the call keeps of the framework's realtime continuity: the continuation
// an earlier run left, the one offered for a restore, the token the current
// call is kept under, and the reports waiting for the framework.

#include "doc/records/call_continuation.h"
#include "ui/continuity/hooks.h"

#include <optional>
#include <string>
#include <vector>

namespace chat::media {

struct PendingContinuation {
    std::string token;
    ChatCallContinuation continuation;
};

struct CallContinuity {
    std::optional<ChatCallContinuation> launch_continuation;
    std::optional<PendingContinuation> pending_continuation;
    std::optional<std::string> continuity_token;
    std::optional<std::string> pending_departure; // applied by the next sync
    bool restore_pending = false;                 // applied by the next sync
    bool offered = false;
    bool resumed = false;
    std::vector<orvo_ui::realtime_continuity::Report> continuity_reports;
};

} // namespace chat::media
