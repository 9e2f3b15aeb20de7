#pragma once

// An IP socket address in the text form tickets use: "192.0.2.1:4433" or
// "[2001:db8::1]:4433".

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace p2p {

struct SocketAddr {
    bool is_v6 = false;
    // IPv4 addresses use the first four bytes.
    std::array<std::uint8_t, 16> ip{};
    std::uint16_t port = 0;

    static SocketAddr v4(std::array<std::uint8_t, 4> const& ip, std::uint16_t port);
    static SocketAddr v6(std::array<std::uint8_t, 16> const& ip, std::uint16_t port);

    std::string to_string() const;
    // Nothing unless `text` is exactly an address and a port; IPv6 needs brackets.
    static std::optional<SocketAddr> parse(std::string_view text);

    bool is_loopback() const;

    friend auto operator<=>(SocketAddr const&, SocketAddr const&) = default;
};

} // namespace p2p
