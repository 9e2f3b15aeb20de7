// Fuzzes the ticket parser: any text parses or is refused without a crash, and
// a parsed ticket written back out parses to the same key and addresses.
#include "p2p/endpoint_addr.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    auto parsed = p2p::EndpointAddr::from_ticket(text);
    if (!parsed) return 0;
    auto again = p2p::EndpointAddr::from_ticket(parsed->to_ticket());
    if (!again || again->id != parsed->id || again->ip_addrs != parsed->ip_addrs) std::abort();
    return 0;
}
