#pragma once

// Admits frames at no more than a frame rate. Admitted frames stay on a grid
// of frame intervals, so a frame that arrives a little early (up to a quarter
// interval, capture jitter) is still taken and the long-run rate holds; after
// a stall of more than one interval the grid restarts at the next frame
// instead of letting a burst through.

#include <chrono>
#include <cstdint>
#include <optional>

namespace orvo_callstream::session {

class FramePacer {
public:
    using Instant = std::chrono::steady_clock::time_point;

    explicit FramePacer(std::uint32_t frame_rate);

    // True when a frame offered at `now` should be sent; false to skip it.
    bool admit(Instant now);

private:
    std::chrono::nanoseconds m_interval;
    std::optional<Instant> m_next_due;
};

} // namespace orvo_callstream::session
