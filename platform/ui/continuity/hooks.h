#pragma once

// How an application takes part in keeping its realtime session alive across
// a restart. The application describes its session as a continuation: text in
// its own encoding, opaque to the framework. The framework keeps the latest
// one under a token it issues and, on the next launch, hands it back and asks
// for a restore. Every call arrives on the user-interface thread.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvo_ui::realtime_continuity {

// A continuation the framework holds for the application named by `app_key`.
struct Offer {
    std::string token;
    std::string app_key;
    std::string continuation;

    bool operator==(Offer const&) const = default;
};

struct Notification {
    enum class Kind {
        TokenIssued,     // the application's offer is kept under `token`
        TokenReleased,   // nothing is kept under `token` any more
        OfferWithdrawn,  // the offer made with `token` is settled; forget it
        Depart,          // leave the session kept under `token`
        Restore,         // restore the offer made with `token`
    };
    Kind kind;
    std::string token;

    bool operator==(Notification const&) const = default;
};

// The application asks the framework to keep its current session.
struct OfferReport {
    std::string app_key;
    std::string continuation;
    bool operator==(OfferReport const&) const = default;
};
// The restore asked for under `token` is running again.
struct ResumedReport {
    std::string token;
    bool operator==(ResumedReport const&) const = default;
};
// The restore asked for under `token` could not be carried out.
struct FailedReport {
    std::string token;
    bool operator==(FailedReport const&) const = default;
};
using Report = std::variant<OfferReport, ResumedReport, FailedReport>;

class ContinuityHooks {
public:
    virtual ~ContinuityHooks() = default;
    // Once, at launch, when an earlier run left a continuation.
    virtual void launch_continuation(std::string_view continuation) = 0;
    virtual void offer(Offer const& offer) = 0;
    virtual void notify(Notification const& notification) = 0;
    // The session as it is now, in the application's encoding; none outside a session.
    virtual std::optional<std::string> snapshot() = 0;
    // What the application has to report since it was last asked; asking empties it.
    virtual std::vector<Report> take_reports() = 0;
};

} // namespace orvo_ui::realtime_continuity
