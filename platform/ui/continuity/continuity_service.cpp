/*
 * Keeps one application's session continuation on disk across runs and moves it through four
 * stages. The constructor reads any kept continuation and, if one is there, starts in Launching.
 * The first frame hands it back and asks for a restore; the next frame reads the application's
 * reports and drops the continuation unless a matching resume arrived. While Live, each frame
 * compares the application's snapshot with the kept one: it rewrites the file when they differ and
 * releases the token when the snapshot is gone. keep and drop pair each change of m_kept with a
 * write or removal of the file, and only log failures.
 */
#include "ui/continuity/continuity_service.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <random>

namespace orvo_ui::realtime_continuity {

namespace {

// Builds the token from four random draws, each written as exactly eight zero-padded hex digits (a
// draw of 0x1a gives "0000001a"; the nine-byte buffer holds the terminator), so a token is 32 hex
// characters.
std::string new_token()
{
    std::random_device random;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", unsigned(random()));
        token += part;
    }
    return token;
}

} // namespace

ContinuityService::ContinuityService(std::optional<std::filesystem::path> file) : m_file(std::move(file))
{
    // Without a file nothing is read, m_kept stays empty and the stage stays Idle.
    if (!m_file) return;
    auto read = read_kept(*m_file);
    if (!read) {
        // Left in place: the next session's offer replaces it.
        spdlog::error("continuity: ignoring {}: {}", m_file->string(), read.error());
        return;
    }
    m_kept = std::move(*read);
    // A file that reads successfully but holds nothing leaves the stage Idle.
    if (m_kept) m_stage = Stage::Launching;
}

void ContinuityService::frame(ContinuityHooks& app)
{
    // Launching lasts exactly one frame and returns before taking reports, so the application's
    // answer is read on the following frame.
    if (m_stage == Stage::Launching) {
        app.launch_continuation(m_kept->continuation);
        app.offer(Offer{m_kept->token, m_kept->app_key, m_kept->continuation});
        app.notify(Notification{Notification::Kind::Restore, m_kept->token});
        m_stage = Stage::Restoring;
        return;
    }
    // Reports are handled before the Restoring check, so a resume reported in time moves to Live
    // and avoids the drop below; an offer replaces a pending restore outright.
    for (auto const& report : app.take_reports()) handle(app, report);
    if (m_stage == Stage::Restoring) {
        spdlog::info("continuity: the application did not restore its session; it is forgotten");
        drop();
    }
    if (m_stage != Stage::Live) return;
    auto now = app.snapshot();
    // The token is copied first because drop clears m_kept, and the notification still needs it.
    if (!now) {
        auto token = m_kept->token;
        drop();
        app.notify(Notification{Notification::Kind::TokenReleased, token});
    } else if (*now != m_kept->continuation) {
        // The copy keeps the token and app_key and replaces only the continuation; an unchanged
        // snapshot causes no file write.
        auto kept = *m_kept;
        kept.continuation = std::move(*now);
        keep(std::move(kept));
    }
}

void ContinuityService::request_departure(ContinuityHooks& app)
{
    if (m_stage == Stage::Live) app.notify(Notification{Notification::Kind::Depart, m_kept->token});
}

void ContinuityService::handle(ContinuityHooks& app, Report const& report)
{
    // An offer always gets a fresh token and goes Live, whatever the stage, replacing anything
    // kept.
    if (auto const* offer = std::get_if<OfferReport>(&report)) {
        auto token = new_token();
        keep(KeptContinuation{token, offer->app_key, offer->continuation});
        m_stage = Stage::Live;
        app.notify(Notification{Notification::Kind::TokenIssued, token});
        return;
    }
    bool const resumed = std::holds_alternative<ResumedReport>(report);
    auto const& token = resumed ? std::get<ResumedReport>(report).token : std::get<FailedReport>(report).token;
    // The stage is tested first, so m_kept is dereferenced only while Restoring, where it is
    // always set; answers for other tokens are ignored.
    if (m_stage != Stage::Restoring || token != m_kept->token) return;
    if (resumed) {
        m_stage = Stage::Live;
        app.notify(Notification{Notification::Kind::OfferWithdrawn, token});
    } else {
        // A failed restore is forgotten without a TokenReleased notification.
        drop();
    }
}

void ContinuityService::keep(KeptContinuation kept)
{
    // Memory is updated before the write, so after a failed write the in-memory copy is newer than
    // the file.
    m_kept = std::move(kept);
    if (!m_file) return;
    if (auto written = write_kept(*m_file, *m_kept); !written)
        spdlog::error("continuity: cannot write {}: {}", m_file->string(), written.error());
}

void ContinuityService::drop()
{
    m_kept.reset();
    m_stage = Stage::Idle;
    if (!m_file) return;
    if (auto removed = remove_kept(*m_file); !removed)
        spdlog::error("continuity: cannot remove {}: {}", m_file->string(), removed.error());
}

} // namespace orvo_ui::realtime_continuity
