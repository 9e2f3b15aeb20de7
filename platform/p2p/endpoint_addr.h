#pragma once

// How to reach an endpoint: its public key and the addresses it listens on,
// exchanged as a JSON ticket {"id": <64 lowercase hex digits>,
// "addrs": [{"Ip": "<address:port>"}, ...]}. Tickets come from other machines,
// so parsing is strict and bounded.

#include "base/result.h"
#include "p2p/socket_addr.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace p2p {

using PublicKey = std::array<std::uint8_t, 32>;

std::string to_hex(PublicKey const& key);

struct EndpointAddr {
    PublicKey id{};
    // Only direct addresses; relay and custom entries of other endpoints'
    // tickets are accepted but not kept, as this endpoint cannot use them.
    std::vector<SocketAddr> ip_addrs;

    std::string to_ticket() const;
    static base::Result<EndpointAddr> from_ticket(std::string_view ticket);
};

inline constexpr std::size_t max_ticket_bytes = 16 * 1024;
inline constexpr std::size_t max_ticket_addrs = 64;

} // namespace p2p
