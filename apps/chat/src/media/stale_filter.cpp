#include "media/stale_filter.h"

namespace chat::media {

bool StaleFilter::accept(MediaPacket const& packet)
{
    auto const key = std::make_pair(packet.sender, packet.kind);
    bool const restart = packet.sequence == 0 && packet.timestamp == MediaTimestamp{};
    if (!restart) {
        auto found = m_last.find(key);
        if (found != m_last.end() && packet.sequence <= found->second)
            return false;
    }
    m_last[key] = packet.sequence;
    return true;
}

} // namespace chat::media
