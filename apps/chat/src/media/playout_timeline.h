#pragma once

// Where each received audio packet goes on its playback timeline. Packets are
// stamped back to back, 20 ms apart, but the timeline is held close to the
// playback clock. After a gap it restarts just ahead of now. A burst (a
// stalled frame, a sender's backlog sent on connecting) is played rather than
// lost, but a queue that stands for a whole window is trimmed by one packet
// per window (a shorter window while the queue is long), so delay cannot
// build up over a call.

#include <cstdint>
#include <limits>
#include <optional>

namespace chat::media {

class PlayoutTimeline {
public:
    static constexpr std::uint64_t packet_ms = 20;
    // A restarted timeline leaves one packet's time for decoding.
    static constexpr std::uint64_t restart_lead_ms = 20;
    // A queue whose shortest wait over a window reached this holds a spare packet.
    static constexpr std::uint64_t standing_lead_ms = 40;
    static constexpr std::uint64_t window_ms = 100;
    static constexpr std::uint64_t long_queue_ms = 80;
    static constexpr std::uint64_t long_queue_window_ms = 40;
    // Past this a packet is dropped at once: six packets of backlog.
    static constexpr std::uint64_t max_lead_ms = 120;

    // The presentation time of the next packet when the playback clock reads
    // `now_ms` (nothing before the clock runs), or nothing to drop the packet.
    std::optional<std::uint64_t> place(std::optional<std::uint64_t> now_ms);
    std::uint64_t next_pts_ms() const { return m_next_pts_ms; }

private:
    void start_window(std::uint64_t now_ms);

    std::uint64_t m_next_pts_ms = 0;
    std::uint64_t m_window_start_ms = 0;
    std::uint64_t m_window_min_lead_ms = std::numeric_limits<std::uint64_t>::max();
};

} // namespace chat::media
