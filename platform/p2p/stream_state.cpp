#include "p2p/stream_state.h"

namespace p2p {

std::size_t SendState::unwritten(ngtcp2_vec* out, std::size_t capacity, bool& reaches_end) const
{
    std::size_t count = 0;
    std::uint64_t chunk_start = front_offset;
    reaches_end = true;
    for (auto const& chunk : chunks) {
        std::uint64_t const chunk_end = chunk_start + chunk.size();
        if (chunk_end > written) {
            if (count == capacity) {
                reaches_end = false;
                break;
            }
            auto const skip = written > chunk_start ? written - chunk_start : 0;
            out[count].base = const_cast<std::uint8_t*>(chunk.data()) + skip;
            out[count].len = chunk.size() - skip;
            ++count;
        }
        chunk_start = chunk_end;
    }
    return count;
}

void SendState::advance(std::uint64_t bytes, bool fin_offered)
{
    written += bytes;
    if (fin_offered && written == end)
        fin_written = true;
}

void SendState::acknowledge(std::uint64_t offset, std::uint64_t length)
{
    std::uint64_t const acked = offset + length;
    while (!chunks.empty() && front_offset + chunks.front().size() <= acked) {
        front_offset += chunks.front().size();
        chunks.pop_front();
    }
    room.notify();
}

} // namespace p2p
