#pragma once

// Call media packets: what a transport carries between participants, and their
// byte encoding inside a frame. Numbers in the packet are little-endian.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chat::media {

enum class MediaKind : std::uint8_t {
    Microphone = 0,
    CameraUnit = 1,
    ScreenShare = 2,
    CameraFrame = 3,
};

inline constexpr MediaKind all_media_kinds[] = {MediaKind::Microphone, MediaKind::CameraUnit,
                                                MediaKind::ScreenShare, MediaKind::CameraFrame};

// How notices name the kind ("Camera" for both camera kinds).
std::string_view label(MediaKind kind);

struct MediaTimestamp {
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    friend bool operator==(MediaTimestamp const&, MediaTimestamp const&) = default;
};

struct MediaPacket {
    std::string sender;
    std::vector<std::uint8_t> payload;
    MediaTimestamp timestamp;
    std::uint64_t sequence = 0;
    MediaKind kind = MediaKind::Microphone;

    friend bool operator==(MediaPacket const&, MediaPacket const&) = default;
};

inline constexpr std::size_t max_sender_bytes = 256;
inline constexpr std::size_t media_limit = 2'097'152;
inline constexpr std::size_t packet_head_bytes = 23;
inline constexpr std::size_t max_packet_bytes = packet_head_bytes + max_sender_bytes + media_limit;

// Sender 1 to 256 bytes, payload within the media limit, and a timestamp that
// is a whole number of milliseconds in 64 bits once the sub-millisecond part
// is dropped.
bool is_valid(MediaPacket const& packet);

// Nothing when the packet is not valid.
std::optional<std::vector<std::uint8_t>> encode_packet(MediaPacket const& packet);

// Nothing unless `bytes` is exactly one valid packet with a UTF-8 sender.
std::optional<MediaPacket> decode_packet(std::span<std::uint8_t const> bytes);

} // namespace chat::media
