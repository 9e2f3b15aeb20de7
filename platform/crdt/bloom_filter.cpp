#include "crdt/bloom_filter.h"

#include "crdt/leb128.h"

#include <optional>

namespace crdt {

namespace {

// Far above the 7 the npm package uses: each probe is work for every change
// checked against the filter, and the count comes from the peer.
constexpr std::uint64_t max_probes = 64;

std::uint32_t le32(ChangeHash const& hash, std::size_t at)
{
    return static_cast<std::uint32_t>(hash.bytes[at]) | static_cast<std::uint32_t>(hash.bytes[at + 1]) << 8
        | static_cast<std::uint32_t>(hash.bytes[at + 2]) << 16 | static_cast<std::uint32_t>(hash.bytes[at + 3]) << 24;
}

// Bytes of bit array for `entries` entries, or nothing when that overflows.
std::optional<std::uint64_t> bit_bytes(std::uint64_t entries, std::uint64_t bits_per_entry)
{
    if (bits_per_entry != 0 && entries > UINT64_MAX / bits_per_entry)
        return std::nullopt;
    auto bits = entries * bits_per_entry;
    return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

} // namespace

// Double hashing over three little-endian words of the hash (already uniform).
template <typename F>
void BloomFilter::for_each_probe(ChangeHash const& hash, F&& f) const
{
    std::uint64_t const modulo = 8 * static_cast<std::uint64_t>(m_bits.size());
    std::uint64_t x = le32(hash, 0) % modulo;
    std::uint64_t y = le32(hash, 4) % modulo;
    std::uint64_t const z = le32(hash, 8) % modulo;
    f(x);
    for (std::uint64_t i = 1; i < m_probes; ++i) {
        x = (x + y) % modulo;
        y = (y + z) % modulo;
        f(x);
    }
}

BloomFilter::BloomFilter(std::span<ChangeHash const> hashes) : m_entries(hashes.size())
{
    if (hashes.empty())
        return;
    m_bits.assign(*bit_bytes(m_entries, m_bits_per_entry), 0);
    for (auto const& hash : hashes)
        for_each_probe(hash, [&](std::uint64_t bit) { m_bits[bit >> 3] |= static_cast<std::uint8_t>(1u << (bit & 7)); });
}

base::Result<BloomFilter> BloomFilter::decode(std::span<std::uint8_t const> bytes)
{
    BloomFilter filter;
    if (bytes.empty())
        return filter;
    Reader in(bytes);
    std::uint64_t header[3] = {}; // entries, bits per entry, probes
    for (auto& field : header) {
        auto value = in.uleb();
        if (!value)
            return base::error("Bloom filter: " + value.error());
        field = *value;
    }
    auto const [entries, bits_per_entry, probes] = header;
    auto size = bit_bytes(entries, bits_per_entry);
    if (!size || *size > in.remaining())
        return base::error("Bloom filter: bit array longer than its bytes");
    if (entries > 0 && (*size == 0 || probes == 0))
        return base::error("Bloom filter: entries without bits or probes");
    if (entries > 0 && probes > max_probes)
        return base::error("Bloom filter: too many probes");
    filter.m_entries = entries;
    filter.m_bits_per_entry = bits_per_entry;
    filter.m_probes = probes;
    auto bits = *in.bytes(*size);
    filter.m_bits.assign(bits.begin(), bits.end());
    return filter;
}

std::vector<std::uint8_t> BloomFilter::encode() const
{
    std::vector<std::uint8_t> out;
    if (m_entries == 0)
        return out;
    write_uleb(out, m_entries);
    write_uleb(out, m_bits_per_entry);
    write_uleb(out, m_probes);
    write_bytes(out, m_bits);
    return out;
}

bool BloomFilter::contains(ChangeHash const& hash) const
{
    if (m_entries == 0)
        return false;
    bool all = true;
    for_each_probe(hash, [&](std::uint64_t bit) {
        if ((m_bits[bit >> 3] & (1u << (bit & 7))) == 0)
            all = false;
    });
    return all;
}

} // namespace crdt
