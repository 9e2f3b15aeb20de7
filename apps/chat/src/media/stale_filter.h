#pragma once

// Drops packets that arrive after a newer one of the same sender and kind.
// A packet numbered 0 at time 0 starts a sender's count afresh: that is what a
// peer that left and rejoined sends first.

#include "media/packet.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace chat::media {

class StaleFilter {
public:
    // Whether to take `packet`; taken packets advance the table.
    bool accept(MediaPacket const& packet);
    void clear() { m_last.clear(); }
    bool empty() const { return m_last.empty(); }

private:
    std::map<std::pair<std::string, MediaKind>, std::uint64_t> m_last;
};

} // namespace chat::media
