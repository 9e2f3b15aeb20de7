#include "callstream/surface_frame.h"

#include <algorithm>
#include <limits>
#include <string>

namespace orvo_callstream::stream {
namespace {

constexpr std::uint8_t magic[4] = {'O', 'C', 'S', 'F'};
constexpr std::uint8_t key_frame_flag = 1;

template <typename T>
void put(std::vector<std::uint8_t>& out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

template <typename T>
T get(std::span<std::uint8_t const> bytes, std::size_t offset)
{
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<T>(bytes[offset + i]) << (8 * i));
    return value;
}

base::Result<void> check_fields(std::uint32_t stream_id, std::uint32_t width, std::uint32_t height)
{
    if (stream_id == 0)
        return base::error("surface frame: stream id 0 is not a stream");
    if (width == 0 || height == 0 || width > max_frame_side || height > max_frame_side)
        return base::error("surface frame: size " + std::to_string(width) + "×" + std::to_string(height) +
                           " is outside 1 to " + std::to_string(max_frame_side));
    return {};
}

} // namespace

base::Result<std::vector<std::uint8_t>> SurfaceFrame::encode() const
{
    if (!codec_from_number(static_cast<std::uint32_t>(codec)))
        return base::error("surface frame: unknown codec id " + std::to_string(static_cast<unsigned>(codec)));
    TRY_VOID(check_fields(stream_id, width, height));
    if (unit.empty())
        return base::error("surface frame: the unit is empty");
    if (unit.size() > std::numeric_limits<std::uint32_t>::max())
        return base::error("surface frame: a unit of " + std::to_string(unit.size()) + " bytes is too long");

    std::vector<std::uint8_t> out;
    out.reserve(header_size + unit.size());
    out.insert(out.end(), std::begin(magic), std::end(magic));
    out.push_back(version);
    out.push_back(static_cast<std::uint8_t>(codec));
    out.push_back(key_frame ? key_frame_flag : 0);
    put<std::uint64_t>(out, frame_number);
    put<std::uint32_t>(out, stream_id);
    put<std::uint16_t>(out, static_cast<std::uint16_t>(width));
    put<std::uint16_t>(out, static_cast<std::uint16_t>(height));
    put<std::uint32_t>(out, static_cast<std::uint32_t>(unit.size()));
    out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

base::Result<SurfaceFrame> SurfaceFrame::decode(std::span<std::uint8_t const> bytes)
{
    if (bytes.size() < header_size)
        return base::error("surface frame: " + std::to_string(bytes.size()) + " bytes is shorter than its header");
    if (!std::equal(std::begin(magic), std::end(magic), bytes.begin()))
        return base::error("surface frame: not a surface frame (bad magic)");
    if (bytes[4] != version)
        return base::error("surface frame: unknown version " + std::to_string(bytes[4]));
    auto const codec = codec_from_number(bytes[5]);
    if (!codec)
        return base::error("surface frame: unknown codec id " + std::to_string(bytes[5]));
    if ((bytes[6] & ~key_frame_flag) != 0)
        return base::error("surface frame: unknown flags");

    SurfaceFrame frame;
    frame.codec = *codec;
    frame.key_frame = bytes[6] & key_frame_flag;
    frame.frame_number = get<std::uint64_t>(bytes, 7);
    frame.stream_id = get<std::uint32_t>(bytes, 15);
    frame.width = get<std::uint16_t>(bytes, 19);
    frame.height = get<std::uint16_t>(bytes, 21);
    TRY_VOID(check_fields(frame.stream_id, frame.width, frame.height));

    std::uint32_t const length = get<std::uint32_t>(bytes, 23);
    if (length == 0)
        return base::error("surface frame: the unit is empty");
    std::size_t const available = bytes.size() - header_size;
    if (length > available)
        return base::error("surface frame: truncated (" + std::to_string(available) + " of " + std::to_string(length) +
                           " unit bytes)");
    if (length < available)
        return base::error("surface frame: " + std::to_string(available - length) + " bytes after the unit");
    frame.unit.assign(bytes.begin() + header_size, bytes.end());
    return frame;
}

} // namespace orvo_callstream::stream
