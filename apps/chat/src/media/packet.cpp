#include "media/packet.h"

#include "media/utf8.h"

#include <cstring>
#include <limits>

namespace chat::media {
namespace {

constexpr std::uint64_t nanos_per_milli = 1'000'000;
constexpr std::uint64_t millis_per_second = 1'000;

std::optional<std::uint64_t> timestamp_millis(MediaTimestamp t)
{
    if (t.nanoseconds >= millis_per_second * nanos_per_milli)
        return std::nullopt;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t const sub = t.nanoseconds / nanos_per_milli;
    if (t.seconds > (max - sub) / millis_per_second)
        return std::nullopt;
    return t.seconds * millis_per_second + sub;
}

template <typename T>
void append_le(std::vector<std::uint8_t>& out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

template <typename T>
T read_le(std::span<std::uint8_t const> bytes, std::size_t offset)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= std::uint64_t{bytes[offset + i]} << (8 * i);
    return static_cast<T>(value);
}

} // namespace

std::string_view label(MediaKind kind)
{
    switch (kind) {
    case MediaKind::Microphone: return "Microphone";
    case MediaKind::CameraUnit: return "Camera";
    case MediaKind::ScreenShare: return "Screen sharing";
    case MediaKind::CameraFrame: return "Camera";
    }
    return "Media";
}

bool is_valid(MediaPacket const& packet)
{
    return !packet.sender.empty() && packet.sender.size() <= max_sender_bytes
        && packet.payload.size() <= media_limit && timestamp_millis(packet.timestamp).has_value();
}

std::optional<std::vector<std::uint8_t>> encode_packet(MediaPacket const& packet)
{
    if (!is_valid(packet))
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(packet_head_bytes + packet.sender.size() + packet.payload.size());
    out.push_back(static_cast<std::uint8_t>(packet.kind));
    append_le(out, packet.sequence);
    append_le(out, *timestamp_millis(packet.timestamp));
    append_le(out, static_cast<std::uint16_t>(packet.sender.size()));
    out.insert(out.end(), packet.sender.begin(), packet.sender.end());
    append_le(out, static_cast<std::uint32_t>(packet.payload.size()));
    out.insert(out.end(), packet.payload.begin(), packet.payload.end());
    return out;
}

std::optional<MediaPacket> decode_packet(std::span<std::uint8_t const> bytes)
{
    constexpr std::size_t sender_offset = 19;
    if (bytes.empty() || bytes[0] > static_cast<std::uint8_t>(MediaKind::CameraFrame))
        return std::nullopt;
    if (bytes.size() < sender_offset)
        return std::nullopt;
    std::size_t const sender_size = read_le<std::uint16_t>(bytes, 17);
    if (bytes.size() < sender_offset + sender_size)
        return std::nullopt;
    std::string_view const sender(reinterpret_cast<char const*>(bytes.data() + sender_offset), sender_size);
    if (!is_well_formed_utf8(sender))
        return std::nullopt;
    if (sender_size < 1 || sender_size > max_sender_bytes || bytes.size() < packet_head_bytes + sender_size)
        return std::nullopt;
    std::size_t const payload_size = read_le<std::uint32_t>(bytes, sender_offset + sender_size);
    if (payload_size > media_limit || bytes.size() != packet_head_bytes + sender_size + payload_size)
        return std::nullopt;

    auto const millis = read_le<std::uint64_t>(bytes, 9);
    MediaPacket packet;
    packet.kind = static_cast<MediaKind>(bytes[0]);
    packet.sequence = read_le<std::uint64_t>(bytes, 1);
    packet.timestamp = {millis / millis_per_second,
                        static_cast<std::uint32_t>((millis % millis_per_second) * nanos_per_milli)};
    packet.sender = sender;
    auto const payload = bytes.subspan(packet_head_bytes + sender_size);
    packet.payload.assign(payload.begin(), payload.end());
    if (!is_valid(packet))
        return std::nullopt;
    return packet;
}

} // namespace chat::media
