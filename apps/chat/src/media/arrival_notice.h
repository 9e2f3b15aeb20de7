#pragma once

// Tells the frame loop that received packets wait, once until it drains them:
// a burst of packets costs one wake, not one each.

#include <atomic>
#include <functional>
#include <utility>

namespace chat::media {

class ArrivalNotice {
public:
    explicit ArrivalNotice(std::function<void()> notice) : m_notice(std::move(notice)) {}

    // From the receiving thread, after a packet was queued.
    void arrived()
    {
        if (m_notice && !m_pending.exchange(true)) m_notice();
    }
    // From the draining thread, before it drains: later arrivals notify again.
    void draining() { m_pending.store(false); }

private:
    std::function<void()> m_notice;
    std::atomic<bool> m_pending = false;
};

} // namespace chat::media
