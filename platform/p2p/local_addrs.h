#pragma once

#include "p2p/socket_addr.h"

#include <cstdint>
#include <vector>

namespace p2p {

// The addresses of the interfaces that are up, with `port`: other machines'
// first, loopback last. Link-local addresses are left out; they are of no use
// without an interface name.
std::vector<SocketAddr> interface_addrs(std::uint16_t port, bool with_ipv6);

} // namespace p2p
