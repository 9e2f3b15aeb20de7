#include "callstream/frame_pacer.h"

#include <algorithm>

namespace orvo_callstream::session {

FramePacer::FramePacer(std::uint32_t frame_rate)
    : m_interval(std::chrono::nanoseconds(std::chrono::seconds(1)) / std::max<std::uint32_t>(frame_rate, 1))
{
}

bool FramePacer::admit(Instant now)
{
    if (!m_next_due) {
        m_next_due = now + m_interval;
        return true;
    }
    if (now + m_interval / 4 < *m_next_due)
        return false;
    bool const stalled = now - *m_next_due >= m_interval;
    m_next_due = (stalled ? now : *m_next_due) + m_interval;
    return true;
}

} // namespace orvo_callstream::session
