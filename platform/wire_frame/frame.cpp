#include "wire_frame/frame.h"

namespace wire_frame {

std::string_view describe(FrameError error)
{
    switch (error) {
    case FrameError::EmptyFrame: return "empty frame";
    case FrameError::OversizedFrame: return "frame exceeds the size limit";
    case FrameError::TruncatedPrefix: return "stream ended inside a frame length";
    case FrameError::TruncatedPayload: return "stream ended inside a frame";
    }
    return "unknown frame error";
}

std::optional<FrameError> check_payload_size(std::uint64_t payload_size, FrameLimits limits)
{
    if (payload_size == 0)
        return FrameError::EmptyFrame;
    if (payload_size > limits.max_payload)
        return FrameError::OversizedFrame;
    return std::nullopt;
}

std::variant<Prefix, FrameError> frame_prefix(std::size_t payload_size, FrameLimits limits)
{
    if (auto refused = check_payload_size(payload_size, limits))
        return *refused;
    auto const n = static_cast<std::uint32_t>(payload_size);
    return Prefix{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                  static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

} // namespace wire_frame
