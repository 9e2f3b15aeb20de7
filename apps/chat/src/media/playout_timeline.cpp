#include "media/playout_timeline.h"

#include <algorithm>

namespace chat::media {

void PlayoutTimeline::start_window(std::uint64_t now_ms)
{
    m_window_start_ms = now_ms;
    m_window_min_lead_ms = std::numeric_limits<std::uint64_t>::max();
}

std::optional<std::uint64_t> PlayoutTimeline::place(std::optional<std::uint64_t> now_ms)
{
    auto pts = m_next_pts_ms;
    if (now_ms && pts < *now_ms) {
        pts = *now_ms + restart_lead_ms;
        start_window(*now_ms);
    } else if (now_ms) {
        auto const lead = pts - *now_ms;
        if (lead > max_lead_ms)
            return std::nullopt;
        m_window_min_lead_ms = std::min(m_window_min_lead_ms, lead);
        auto const window = m_window_min_lead_ms >= long_queue_ms ? long_queue_window_ms : window_ms;
        if (*now_ms >= m_window_start_ms + window) {
            bool const standing = m_window_min_lead_ms >= standing_lead_ms;
            start_window(*now_ms);
            if (standing)
                return std::nullopt;
        }
    }
    m_next_pts_ms = pts + packet_ms;
    return pts;
}

} // namespace chat::media
