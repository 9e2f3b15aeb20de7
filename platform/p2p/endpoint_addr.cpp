#include "p2p/endpoint_addr.h"

#include <nlohmann/json.hpp>

namespace p2p {
namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

base::Result<PublicKey> parse_key(std::string_view hex)
{
    PublicKey key{};
    if (hex.size() != 2 * key.size())
        return base::error("ticket id is not 64 hexadecimal digits");
    for (std::size_t i = 0; i < key.size(); ++i) {
        int const high = hex_digit(hex[2 * i]);
        int const low = hex_digit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return base::error("ticket id is not lowercase hexadecimal");
        key[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return key;
}

} // namespace

std::string to_hex(PublicKey const& key)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * key.size());
    for (auto byte : key) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
    return out;
}

std::string EndpointAddr::to_ticket() const
{
    auto addrs = nlohmann::ordered_json::array();
    for (auto const& addr : ip_addrs)
        addrs.push_back({{"Ip", addr.to_string()}});
    nlohmann::ordered_json ticket;
    ticket["id"] = to_hex(id);
    ticket["addrs"] = std::move(addrs);
    return ticket.dump();
}

base::Result<EndpointAddr> EndpointAddr::from_ticket(std::string_view text)
{
    if (text.size() > max_ticket_bytes)
        return base::error("ticket is too long");
    auto const json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return base::error("ticket is not a JSON object");
    auto const id = json.find("id");
    auto const addrs = json.find("addrs");
    if (json.size() != 2 || id == json.end() || addrs == json.end())
        return base::error("ticket needs exactly \"id\" and \"addrs\"");
    if (!id->is_string())
        return base::error("ticket id is not a string");
    if (!addrs->is_array() || addrs->size() > max_ticket_addrs)
        return base::error("ticket addrs is not a short array");

    EndpointAddr addr;
    auto key = parse_key(id->get_ref<std::string const&>());
    if (!key)
        return std::move(key).take_error();
    addr.id = *key;
    for (auto const& entry : *addrs) {
        if (!entry.is_object() || entry.size() != 1)
            return base::error("ticket address is not an object with one key");
        auto const only = entry.begin();
        auto const& kind = only.key();
        auto const& value = only.value();
        if (kind == "Ip") {
            if (!value.is_string())
                return base::error("ticket IP address is not a string");
            auto socket = SocketAddr::parse(value.get_ref<std::string const&>());
            if (!socket)
                return base::error("ticket IP address does not parse");
            addr.ip_addrs.push_back(*socket);
        } else if (kind == "Relay") {
            if (!value.is_string())
                return base::error("ticket relay is not a string");
        } else if (kind != "Custom") {
            return base::error("ticket address kind is unknown");
        }
    }
    return addr;
}

} // namespace p2p
