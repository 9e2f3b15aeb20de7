#include "app/continuity_hooks.h"

#include "app/chat_app.h"
#include "doc/records/record_json.h"
#include "media/call_continuity.h"

namespace chat {

void AppContinuityHooks::launch_continuation(std::string_view continuation)
{
    media::accept_launch_continuation(m_app.call.continuity, continuation);
}

void AppContinuityHooks::offer(orvo_ui::realtime_continuity::Offer const& offer)
{
    media::accept_offer(m_app.call.continuity, offer);
}

void AppContinuityHooks::notify(orvo_ui::realtime_continuity::Notification const& notification)
{
    media::accept_notification(m_app.call.continuity, notification);
    // A departure or restore is carried out by the next sync: ask for a frame.
    m_app.needs_redraw = true;
}

std::optional<std::string> AppContinuityHooks::snapshot()
{
    auto current = media::current_call_continuation(m_app.call.local_call, m_app.model.channels);
    if (!current) return std::nullopt;
    return encode_record(*current);
}

std::vector<orvo_ui::realtime_continuity::Report> AppContinuityHooks::take_reports()
{
    return media::take_continuity_reports(m_app.call.continuity, m_app.call.local_call, m_app.model.channels);
}

} // namespace chat
