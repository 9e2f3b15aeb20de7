#pragma once

// The sync protocol's summary of a set of change hashes: a Bloom filter of
// 10 bits per entry and 7 probes (about 1 % false positives), in the npm
// package's encoding. A false positive only costs a later round: the peer
// asks for the change it still misses.

#include "base/result.h"
#include "crdt/types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace crdt {

class BloomFilter {
public:
    BloomFilter() = default; // holds nothing
    explicit BloomFilter(std::span<ChangeHash const> hashes);

    // The empty encoding is the empty filter. Bits past the ones the header
    // asks for are ignored, as the npm package does.
    static base::Result<BloomFilter> decode(std::span<std::uint8_t const> bytes);
    std::vector<std::uint8_t> encode() const;

    bool contains(ChangeHash const& hash) const;
    bool empty() const { return m_entries == 0; }

private:
    template <typename F>
    void for_each_probe(ChangeHash const& hash, F&& f) const;

    std::uint64_t m_entries = 0;
    std::uint64_t m_bits_per_entry = 10;
    std::uint64_t m_probes = 7;
    std::vector<std::uint8_t> m_bits;
};

} // namespace crdt
