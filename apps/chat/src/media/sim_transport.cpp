#include "media/sim_transport.h"

namespace chat::media {

bool SimTransport::send(MediaPacket packet)
{
    if (!is_valid(packet) || m_queue.size() >= transport_queue_capacity)
        return false;
    m_queue.push_back(std::move(packet));
    return true;
}

std::vector<MediaPacket> SimTransport::drain()
{
    std::vector<MediaPacket> out;
    while (!m_queue.empty() && out.size() < drain_batch) {
        out.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    return out;
}

} // namespace chat::media
