#include "p2p/local_addrs.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace p2p {

std::vector<SocketAddr> interface_addrs(std::uint16_t port, bool with_ipv6)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::vector<SocketAddr> found;
    for (auto* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP))
            continue;
        if (entry->ifa_addr->sa_family == AF_INET) {
            std::array<std::uint8_t, 4> ip{};
            std::memcpy(ip.data(), &reinterpret_cast<sockaddr_in const*>(entry->ifa_addr)->sin_addr, 4);
            if (ip[0] == 169 && ip[1] == 254)
                continue;
            found.push_back(SocketAddr::v4(ip, port));
        } else if (with_ipv6 && entry->ifa_addr->sa_family == AF_INET6) {
            std::array<std::uint8_t, 16> ip{};
            std::memcpy(ip.data(), &reinterpret_cast<sockaddr_in6 const*>(entry->ifa_addr)->sin6_addr, 16);
            if (ip[0] == 0xFE && (ip[1] & 0xC0) == 0x80)
                continue;
            found.push_back(SocketAddr::v6(ip, port));
        }
    }
    freeifaddrs(list);
    std::stable_partition(found.begin(), found.end(), [](SocketAddr const& a) { return !a.is_loopback(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace p2p
