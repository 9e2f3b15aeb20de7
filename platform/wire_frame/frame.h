#pragma once

// Length-prefixed frames on a byte stream: a 4-byte big-endian payload length,
// then the payload. Empty frames are refused so that a zero prefix can never be
// mistaken for padding, and every frame is bounded so that a peer cannot make
// the reader allocate more than the configured maximum.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace wire_frame {

enum class FrameError {
    EmptyFrame,
    OversizedFrame,
    // The stream ended inside a length prefix.
    TruncatedPrefix,
    // The stream ended inside a payload.
    TruncatedPayload,
};

std::string_view describe(FrameError error);

struct FrameLimits {
    std::uint32_t max_payload = 0;
};

inline constexpr std::size_t prefix_size = 4;
using Prefix = std::array<std::uint8_t, prefix_size>;

// The prefix announcing `payload_size` bytes, or why such a frame may not be
// written (nothing of it should then reach the stream).
std::variant<Prefix, FrameError> frame_prefix(std::size_t payload_size, FrameLimits limits);

// Why a frame announcing `payload_size` bytes is refused, or nothing.
std::optional<FrameError> check_payload_size(std::uint64_t payload_size, FrameLimits limits);

} // namespace wire_frame
