#include "p2p/socket_addr.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>

namespace p2p {

SocketAddr SocketAddr::v4(std::array<std::uint8_t, 4> const& ip, std::uint16_t port)
{
    SocketAddr addr;
    std::memcpy(addr.ip.data(), ip.data(), ip.size());
    addr.port = port;
    return addr;
}

SocketAddr SocketAddr::v6(std::array<std::uint8_t, 16> const& ip, std::uint16_t port)
{
    SocketAddr addr;
    addr.is_v6 = true;
    addr.ip = ip;
    addr.port = port;
    return addr;
}

std::string SocketAddr::to_string() const
{
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(is_v6 ? AF_INET6 : AF_INET, ip.data(), text, sizeof text);
    auto const port_text = std::to_string(port);
    return is_v6 ? "[" + std::string(text) + "]:" + port_text : std::string(text) + ":" + port_text;
}

std::optional<SocketAddr> SocketAddr::parse(std::string_view text)
{
    auto const colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto host = text.substr(0, colon);
    auto const port_text = text.substr(colon + 1);
    // Digits only: from_chars alone would take a sign or stop early.
    if (port_text.empty() || port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    unsigned port = 0;
    std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (port > 65535)
        return std::nullopt;

    SocketAddr addr;
    addr.port = static_cast<std::uint16_t>(port);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        addr.is_v6 = true;
    }
    if (host.size() >= INET6_ADDRSTRLEN)
        return std::nullopt;
    std::string const host_text(host);
    if (inet_pton(addr.is_v6 ? AF_INET6 : AF_INET, host_text.c_str(), addr.ip.data()) != 1)
        return std::nullopt;
    return addr;
}

bool SocketAddr::is_loopback() const
{
    if (!is_v6)
        return ip[0] == 127;
    static constexpr std::array<std::uint8_t, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return ip == loopback;
}

} // namespace p2p
