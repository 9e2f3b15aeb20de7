#include "p2p/endpoint_addr.h"

#include <gtest/gtest.h>

namespace {

std::string const key_hex = "3b6a27bcceb6a42d62a3a8d02a6f0d73653215771de243a63ac048a18b59da29";

TEST(Ticket, IsWrittenWithTheKeyInHexAndEveryAddress)
{
    auto addr = p2p::EndpointAddr::from_ticket(R"({"id":")" + key_hex + R"(","addrs":[]})");
    ASSERT_TRUE(addr) << addr.error();
    addr->ip_addrs = {p2p::SocketAddr::v4({192, 0, 2, 7}, 4433),
                      p2p::SocketAddr::v6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 80)};
    EXPECT_EQ(addr->to_ticket(),
              R"({"id":")" + key_hex + R"(","addrs":[{"Ip":"192.0.2.7:4433"},{"Ip":"[2001:db8::1]:80"}]})");
    EXPECT_EQ(p2p::to_hex(addr->id), key_hex);
}

TEST(Ticket, AcceptsOtherEndpointsAddressKindsButKeepsOnlyDirectOnes)
{
    auto addr = p2p::EndpointAddr::from_ticket(
        R"({"addrs":[{"Relay":"https://relay.example/"},{"Ip":"[::1]:9"},{"Custom":{"x":1}}],"id":")" + key_hex
        + R"("})");
    ASSERT_TRUE(addr) << addr.error();
    ASSERT_EQ(addr->ip_addrs.size(), 1u);
    EXPECT_EQ(addr->ip_addrs[0].to_string(), "[::1]:9");
}

TEST(Ticket, RefusesWhatIsNotAnAddressRecord)
{
    auto with = [](std::string const& id, std::string const& addrs) {
        return R"({"id":)" + id + R"(,"addrs":)" + addrs + "}";
    };
    std::string const id = "\"" + key_hex + "\"";
    std::string upper = id;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string too_many_addrs = "[";
    for (int i = 0; i < 65; ++i) too_many_addrs += R"({"Ip":"127.0.0.1:1"},)";
    too_many_addrs.back() = ']';
    std::string const cases[] = {
        "",
        "not json",
        "[]",
        R"({"id":")" + key_hex + R"("})",
        with(id, "[]").insert(1, R"("extra":1,)"),
        with("\"abc\"", "[]"),
        with(upper, "[]"),
        with(id.substr(0, 64) + "g\"", "[]"),
        with("7", "[]"),
        with(id, "{}"),
        with(id, R"([{"Ip":"127.0.0.1"}])"),
        with(id, R"([{"Ip":"127.0.0.1:65536"}])"),
        with(id, R"([{"Ip":"::1:80"}])"),
        with(id, R"([{"Ip":"[127.0.0.1]:80"}])"),
        with(id, R"([{"Ip":"127.0.0.1:+80"}])"),
        with(id, R"([{"Ip":7}])"),
        with(id, R"([{"Ip":"127.0.0.1:1","Relay":"x"}])"),
        with(id, R"([{"Carrier pigeon":"x"}])"),
        with(id, R"([{}])"),
        with(id, too_many_addrs),
    };
    for (auto const& text : cases)
        EXPECT_FALSE(p2p::EndpointAddr::from_ticket(text)) << text;
}

} // namespace
