#pragma once

// An incremental frame reader: bytes arrive in chunks of any size (as a
// transport delivers them) and whole payloads come out. The payload buffer is
// allocated once per frame, at the size its prefix announced, after the size
// has been checked against the limits.

#include "base/function_ref.h"
#include "wire_frame/frame.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wire_frame {

class FrameReader {
public:
    explicit FrameReader(FrameLimits limits) : m_limits(limits) {}

    // Reads `chunk`, handing every completed payload to `on_frame`, which
    // answers whether to go on. Returns the framing error that ends the stream,
    // if any; after an error or a refusal by `on_frame` the reader takes no
    // more input.
    std::optional<FrameError> feed(std::span<std::uint8_t const> chunk,
                                   base::FunctionRef<bool(std::vector<std::uint8_t>&&)> on_frame);

    // The stream ended: nothing when it ended between two frames.
    std::optional<FrameError> finish() const;

    bool stopped() const { return m_stopped; }

private:
    FrameLimits m_limits;
    Prefix m_prefix{};
    std::size_t m_prefix_filled = 0;
    std::vector<std::uint8_t> m_payload;
    std::size_t m_payload_filled = 0;
    bool m_in_payload = false;
    bool m_stopped = false;
};

} // namespace wire_frame
