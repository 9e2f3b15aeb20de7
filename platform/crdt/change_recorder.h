#pragma once

// Turns ops, as they are integrated, into the patches of a change report: each
// op's key or element is read before and after, and what a reader sees change
// becomes a patch. Only documents that asked for reports pay for this.

#include "crdt/change_report.h"

#include <cstdint>
#include <span>
#include <vector>

namespace crdt {

class OpSet;
struct Op;

class ChangeRecorder {
public:
    explicit ChangeRecorder(std::vector<ChangeHash> since) : m_since(std::move(since)) {}

    // A key or element an op may change, as it read before.
    struct Watched {
        std::uint32_t slot = 0;   // map: key index; sequence: element
        std::uint32_t winner = 0; // op index, or none
        bool visible = false;
    };
    struct Before {
        std::uint32_t object = 0;
        bool sequence = false;
        std::vector<Watched> watched;
    };

    Before observe(OpSet const& ops, Op const& op, std::span<std::uint32_t const> preds) const;
    void record(OpSet const& ops, std::uint32_t index, Before const& before);
    // The op set was swapped for a loaded one: everything may have changed.
    void replaced();
    // The report since the last one (or since recording began), paths filled in.
    ChangeReport take(OpSet const& ops, std::vector<ChangeHash> heads);

private:
    void record_map(OpSet const& ops, std::uint32_t index, Before const& before);
    void record_sequence(OpSet const& ops, std::uint32_t index, Before const& before);
    void add(std::uint32_t object, Patch patch);

    std::vector<ChangeHash> m_since;
    bool m_whole_document = false;
    std::vector<Patch> m_patches;
    std::vector<std::uint32_t> m_objects; // parallel to m_patches
};

} // namespace crdt
