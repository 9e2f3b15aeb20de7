// The history of a loaded document chunk: which op belongs to which change,
// and the hashes of the changes below the stored heads. Reads of the document,
// commits and saves need neither, so a load leaves both until something asks.

#include "crdt/chunk.h"
#include "crdt/op_set.h"

#include <algorithm>

namespace crdt {

void OpSet::attach_ops(std::uint32_t change_count, std::uint32_t op_count, std::vector<std::uint32_t>& list)
{
    std::vector<std::vector<std::pair<std::uint64_t, std::uint32_t>>> by_actor(m_actors.size());
    for (std::uint32_t k = 0; k < change_count; ++k)
        by_actor[m_changes[k].actor].emplace_back(m_changes[k].max_op, k);
    std::vector<std::uint32_t> owner(op_count);
    std::vector<std::uint32_t> count(change_count + 1, 0);
    std::vector<std::uint64_t> lowest(change_count, UINT64_MAX);
    for (std::uint32_t i = 0; i < op_count; ++i) {
        auto const& changes = by_actor[m_ops[i].id.actor];
        // The loader checked that every op has one.
        auto found = std::lower_bound(changes.begin(), changes.end(), std::pair{ m_ops[i].id.counter, std::uint32_t(0) });
        owner[i] = found->second;
        ++count[found->second + 1];
        lowest[found->second] = std::min<std::uint64_t>(lowest[found->second], std::uint64_t{ m_ops[i].id.counter });
    }
    for (std::size_t k = 0; k < change_count; ++k)
        count[k + 1] += count[k];
    // A well-formed change numbers its ops lowest..maxOp without gaps, so each op's
    // slot follows from its counter; anything else is sorted below.
    list.assign(op_count, none);
    for (std::uint32_t i = 0; i < op_count; ++i) {
        auto k = owner[i];
        auto slot = m_ops[i].id.counter - lowest[k];
        if (slot < count[k + 1] - count[k] && list[count[k] + slot] == none)
            list[count[k] + slot] = i;
    }
    if (std::find(list.begin(), list.end(), none) != list.end()) {
        auto fill = count;
        for (std::uint32_t i = 0; i < op_count; ++i)
            list[fill[owner[i]]++] = i;
    }
    for (std::uint32_t k = 0; k < change_count; ++k) {
        auto& meta = m_changes[k];
        meta.ops_begin = count[k];
        meta.ops_count = count[k + 1] - count[k];
        auto first = list.begin() + meta.ops_begin;
        auto last = first + meta.ops_count;
        // Doc order interleaves a change's ops; the change lists them by counter.
        auto by_counter = [&](auto a, auto b) { return m_ops[a].id.counter < m_ops[b].id.counter; };
        if (!std::is_sorted(first, last, by_counter))
            std::sort(first, last, by_counter);
        meta.start_op = meta.ops_count == 0 ? meta.max_op + 1 : m_ops[*first].id.counter;
    }
}

bool OpSet::hash_pending(std::uint32_t change) const
{
    return is_loaded(change)
        && std::find(m_pending_history->heads.begin(), m_pending_history->heads.end(), change)
        == m_pending_history->heads.end();
}

void OpSet::complete_loaded_history() const
{
    if (!m_pending_history)
        return;
    std::call_once(m_pending_history->once, [this] {
        // Writes only what no reader looks at before this: the loaded
        // changes' op lists and the hashes still pending.
        auto& self = const_cast<OpSet&>(*this);
        auto& pending = *m_pending_history;
        self.attach_ops(pending.changes, pending.ops, pending.change_ops);
        pending.lookup.reserve(pending.changes);
        for (std::uint32_t k = 0; k < pending.changes; ++k) {
            if (!hash_pending(k))
                continue;
            auto& meta = self.m_changes[k];
            meta.hash = chunk_hash(ChunkType::Change, encode_change_body(meta));
            pending.lookup.emplace(meta.hash, k);
        }
    });
}

std::optional<std::uint32_t> OpSet::change_index(ChangeHash const& hash) const
{
    if (auto found = m_change_lookup.find(hash); found != m_change_lookup.end())
        return found->second;
    if (!m_pending_history)
        return std::nullopt;
    complete_loaded_history();
    auto const& lookup = m_pending_history->lookup;
    auto found = lookup.find(hash);
    return found == lookup.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
}

ChangeHash const& OpSet::change_hash(std::uint32_t change) const
{
    if (hash_pending(change))
        complete_loaded_history();
    return m_changes[change].hash;
}

bool OpSet::knows_change(ChangeHash const& hash, ActorId const& author, std::uint64_t seq) const
{
    if (m_change_lookup.contains(hash))
        return true;
    auto actor = m_actor_lookup.find(author);
    if (actor == m_actor_lookup.end() || m_actor_changes[actor->second].size() < seq)
        return false; // its author's change of that number is still to come
    return change_index(hash).has_value();
}

} // namespace crdt
