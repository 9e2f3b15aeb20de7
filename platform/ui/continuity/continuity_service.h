#pragma once

// The framework's realtime-continuity service: keeps the continuation of the
// application's session (a call) in a file, so that the session survives a
// restart of the application.
//
// While the application is in a session it offers a continuation; the service
// keeps it under a fresh token and rewrites the file whenever the
// application's snapshot changes. When the session ends the file goes. On the
// next launch the kept continuation is handed back, offered under its token,
// and a restore is asked for; the application reports "resumed" or "failed".
// A restore left unanswered for a frame was declined and is dropped too.

#include "ui/continuity/continuation_file.h"
#include "ui/continuity/hooks.h"

#include <filesystem>
#include <optional>

namespace orvo_ui::realtime_continuity {

class ContinuityService {
public:
    // `file` is where the continuation is kept between runs (read now); without
    // one nothing outlives the run. An unreadable file is logged and ignored.
    explicit ContinuityService(std::optional<std::filesystem::path> file);

    // Once a frame, before the application's sync.
    void frame(ContinuityHooks& app);

    // Asks the application to leave the session kept for it; it leaves on its
    // next sync, and the kept continuation goes on the frame after.
    void request_departure(ContinuityHooks& app);

    std::optional<KeptContinuation> const& kept() const { return m_kept; }

private:
    enum class Stage {
        Idle,      // nothing kept for this run
        Launching, // an earlier run's continuation waits to be handed over
        Restoring, // handed over; the application answers by the next frame
        Live,      // the application's session is kept under the token
    };

    void handle(ContinuityHooks& app, Report const& report);
    void keep(KeptContinuation kept);
    void drop();

    std::optional<std::filesystem::path> m_file;
    std::optional<KeptContinuation> m_kept;
    Stage m_stage = Stage::Idle;
};

} // namespace orvo_ui::realtime_continuity
