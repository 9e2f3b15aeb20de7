// Fuzzes the media packet decoder: any bytes decode to a valid packet or to
// nothing, and a decoded packet encodes back to exactly the same bytes.
#include "media/packet.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const bytes = std::span(data, size);
    auto packet = chat::media::decode_packet(bytes);
    if (!packet) return 0;
    if (!chat::media::is_valid(*packet)) std::abort();
    auto const encoded = chat::media::encode_packet(*packet);
    if (!encoded || !std::equal(encoded->begin(), encoded->end(), bytes.begin(), bytes.end())) std::abort();
    return 0;
}
