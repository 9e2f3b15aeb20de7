// Loading a document chunk: ops arrive sorted, so objects are rebuilt in one pass;
// deletions, stored only as successors, are rebuilt; the change history is
// rebuilt from the change columns, its hashes left for later where the chunk
// says which changes are its heads.

#include "crdt/chunk.h"
#include "crdt/columns.h"
#include "crdt/document_columns.h"
#include "crdt/leb128.h"
#include "crdt/op_columns.h"
#include "crdt/op_set.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace crdt {

namespace {

std::span<std::uint8_t const> column_of(ColumnSet const& columns, std::uint32_t id)
{
    auto found = columns.find(id);
    return found == columns.end() ? std::span<std::uint8_t const>{} : std::span<std::uint8_t const>(found->second);
}

// Make ops in the action column; malformed data counts what it can and is
// reported when the ops are read.
std::size_t count_make_ops(ColumnSet const& columns, std::size_t max_rows)
{
    UlebDecoder actions(column_of(columns, column_spec(4, ColumnType::Uleb)));
    std::size_t makes = 0;
    for (std::size_t row = 0; row < max_rows && !actions.done(); ++row) {
        auto action = actions.next();
        if (!action)
            break;
        if (*action && **action <= 255 && is_make_action(static_cast<std::uint8_t>(**action)))
            ++makes;
    }
    return makes;
}

} // namespace

#define CRDT_TRY(var, expr)                                  \
    auto var = (expr);                                       \
    if (!var)                                                \
        return base::error("document: " + var.error());

class DocumentLoader {
public:
    DocumentLoader(OpSet& ops) : m_ops(ops) {}

    base::Result<void> load(std::span<std::uint8_t const> contents);

private:
    base::Result<void> read_ops(ColumnSet const& columns, std::size_t max_rows);
    base::Result<void> add_op(ChangeOp const& in);
    base::Result<void> read_extra_op_columns(ColumnSet const& columns);
    base::Result<void> resolve_successors();
    base::Result<void> read_changes(ColumnSet const& columns, std::size_t max_rows);
    void add_changes();
    base::Result<void> check_owner(OpId id) const;
    std::optional<std::vector<std::uint32_t>> read_heads_index(Reader& reader, std::size_t count) const;
    bool are_the_heads(std::vector<std::uint32_t> const& indices) const;
    void flush_map_entries();
    void flush_elements();

    OpSet& m_ops;
    std::vector<std::uint32_t> m_actors;                         // file index -> actor index
    std::vector<std::pair<std::uint32_t, OpId>> m_successors;     // (op, successor id)
    std::uint32_t m_last_object = none;
    std::uint32_t m_last_map_op = none;
    OpRef m_last_obj_ref;
    std::uint32_t m_last_obj = 0;
    // A map's entries arrive together; gathered here, each map gets an array of
    // exactly its size instead of one grown by doubling.
    std::uint32_t m_entries_object = none;
    std::vector<Object::MapEntry> m_entries;
    // Likewise a sequence's elements, in order: its blocks are made full.
    std::uint32_t m_elements_object = none;
    std::vector<std::uint32_t> m_elements;
    std::vector<ChangeMeta> m_changes; // read before the ops, added after them
    std::uint64_t m_op_budget = 0;     // at most this many ops: the sum of each actor's last maxOp
    std::vector<std::uint64_t> m_last_max_op; // by actor index: its last change's maxOp
};

base::Result<void> DocumentLoader::load(std::span<std::uint8_t const> contents)
{
    Reader reader(contents);
    CRDT_TRY(actor_count, reader.uleb());
    if (*actor_count > reader.remaining())
        return base::error("document: actor count exceeds the chunk");
    for (std::uint64_t i = 0; i < *actor_count; ++i) {
        CRDT_TRY(bytes, reader.prefixed());
        ActorId actor(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
        if (m_ops.m_actor_lookup.contains(actor))
            return base::error("document: actor listed twice");
        m_actors.push_back(m_ops.intern_actor(actor));
    }
    CRDT_TRY(head_count, reader.uleb());
    if (*head_count > reader.remaining() / 32)
        return base::error("document: head count exceeds the chunk");
    std::vector<ChangeHash> heads(*head_count);
    for (auto& head : heads) {
        CRDT_TRY(bytes, reader.bytes(32));
        std::memcpy(head.bytes.data(), bytes->data(), 32);
    }
    CRDT_TRY(change_layout, read_column_layout(reader));
    CRDT_TRY(op_layout, read_column_layout(reader));
    CRDT_TRY(change_columns, read_column_data(reader, *change_layout, true));
    CRDT_TRY(op_columns, read_column_data(reader, *op_layout, true));
    std::size_t inflated = contents.size();
    for (auto const& [column_spec, data] : *op_columns)
        inflated += data.size();
    auto max_rows = max_rows_for(inflated);
    TRY_VOID(read_changes(*change_columns, max_rows));
    CRDT_TRY(extra_changes, ExtraColumns::read(*change_columns, change_column::known, std::array{ change_column::deps_id },
        [&](std::uint32_t, std::size_t row) { return m_changes[row].deps.size(); }, m_changes.size(), m_actors));
    m_ops.m_extra_change_columns = std::move(*extra_changes);
    // Reserve for the ops the changes claim, but never more than the data could hold
    // at one op per byte: a forged maxOp must not buy a huge table.
    auto expected_ops = static_cast<std::size_t>(std::min<std::uint64_t>(m_op_budget, inflated));
    m_ops.m_ops.reserve(expected_ops);
    m_ops.m_op_index.reserve(expected_ops);
    // Growing the object table one make op at a time copies it ~20 times and
    // leaves up to half of it spare.
    m_ops.m_objects.reserve(1 + count_make_ops(*op_columns, max_rows));
    TRY_VOID(read_ops(*op_columns, max_rows));
    TRY_VOID(read_extra_op_columns(*op_columns));
    TRY_VOID(resolve_successors());
    // Where the chunk says which changes its heads are, and they are the changes
    // nothing depends on, their hashes are taken as stored and the others are
    // computed when first asked for. Otherwise every change is hashed now.
    auto head_changes = read_heads_index(reader, heads.size());
    auto sorted_heads = heads;
    std::sort(sorted_heads.begin(), sorted_heads.end());
    bool const distinct = std::adjacent_find(sorted_heads.begin(), sorted_heads.end()) == sorted_heads.end();
    bool const defer = distinct && head_changes && are_the_heads(*head_changes);
    add_changes();
    auto const change_count = static_cast<std::uint32_t>(m_ops.m_changes.size());
    auto const op_count = static_cast<std::uint32_t>(m_ops.m_ops.size());
    if (defer) {
        auto pending = std::make_unique<OpSet::PendingHistory>();
        pending->changes = change_count;
        pending->ops = op_count;
        for (std::size_t i = 0; i < heads.size(); ++i) {
            auto const change = (*head_changes)[i];
            m_ops.m_changes[change].hash = heads[i];
            m_ops.m_change_lookup.emplace(heads[i], change);
            pending->heads.push_back(change);
        }
        m_ops.m_pending_history = std::move(pending);
        m_ops.m_change_ops_base = op_count;
        return {};
    }
    m_ops.attach_ops(change_count, op_count, m_ops.m_change_ops);
    m_ops.m_change_lookup.reserve(change_count);
    for (std::uint32_t k = 0; k < change_count; ++k) {
        auto& meta = m_ops.m_changes[k];
        meta.hash = chunk_hash(ChunkType::Change, m_ops.encode_change_body(meta));
        m_ops.m_change_lookup.emplace(meta.hash, k);
    }
    if (m_ops.heads() != sorted_heads)
        return base::error("document: stored heads do not match its changes (corrupt or unsupported data)");
    return {};
}

// Changes arrive in an order that applies (each after its dependencies).
void DocumentLoader::add_changes()
{
    // Grown one change at a time, the history would double and copy itself.
    m_ops.m_changes.reserve(m_changes.size());
    for (auto& meta : m_changes)
        m_ops.add_change(std::move(meta), false);
    m_changes = {};
}

// Every op belongs to a change of its actor: one whose maxOp is not below its counter.
base::Result<void> DocumentLoader::check_owner(OpId id) const
{
    if (id.actor >= m_last_max_op.size() || id.counter > m_last_max_op[id.actor])
        return base::error("document: operations that belong to no change");
    return {};
}

std::optional<std::vector<std::uint32_t>> DocumentLoader::read_heads_index(Reader& reader, std::size_t count) const
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < count; ++i) {
        auto index = reader.uleb();
        if (!index || *index >= m_changes.size())
            return std::nullopt;
        out.push_back(static_cast<std::uint32_t>(*index));
    }
    return out;
}

bool DocumentLoader::are_the_heads(std::vector<std::uint32_t> const& indices) const
{
    std::vector<bool> depended_on(m_changes.size(), false);
    for (auto const& change : m_changes)
        for (auto dep : change.deps)
            depended_on[dep] = true;
    std::vector<std::uint32_t> heads;
    for (std::uint32_t i = 0; i < m_changes.size(); ++i)
        if (!depended_on[i])
            heads.push_back(i);
    auto sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    return sorted == heads;
}

base::Result<void> DocumentLoader::read_ops(ColumnSet const& columns, std::size_t max_rows)
{
    OpColumnsDecoder decoder(columns, OpLayout::Document, m_actors.size(), max_rows);
    ChangeOp op;
    while (true) {
        CRDT_TRY(more, decoder.next(op));
        if (!*more) {
            flush_map_entries();
            flush_elements();
            return {};
        }
        TRY_VOID(add_op(op));
    }
}

void DocumentLoader::flush_map_entries()
{
    if (m_entries_object == none)
        return;
    auto& entries = m_ops.m_objects[m_entries_object].map_ops;
    entries.reserve(entries.size() + m_entries.size());
    entries.insert(entries.end(), m_entries.begin(), m_entries.end());
    m_entries.clear();
    m_entries_object = none;
}

void DocumentLoader::flush_elements()
{
    if (m_elements_object == none)
        return;
    m_ops.sequence_of(m_ops.m_objects[m_elements_object]).append_loaded(m_ops.m_ops, m_elements);
    m_elements.clear();
    m_elements_object = none;
}

// Before deletions are rebuilt: the ops read so far are exactly the chunk's rows.
base::Result<void> DocumentLoader::read_extra_op_columns(ColumnSet const& columns)
{
    auto known = document_op_column_specs();
    bool any = std::any_of(columns.begin(), columns.end(),
        [&](auto const& c) { return std::find(known.begin(), known.end(), c.first) == known.end(); });
    if (!any)
        return {};
    std::vector<std::uint32_t> successors(m_ops.m_ops.size(), 0);
    for (auto const& entry : m_successors)
        ++successors[entry.first];
    CRDT_TRY(extra, ExtraColumns::read(columns, known, std::array{ successor_column_id },
        [&](std::uint32_t, std::size_t row) { return successors[row]; }, m_ops.m_ops.size(), m_actors));
    m_ops.m_extra_op_columns = std::move(*extra);
    return {};
}

base::Result<void> DocumentLoader::add_op(ChangeOp const& in)
{
    auto& ops = m_ops.m_ops;
    auto find = [&](OpRef ref) { return m_ops.m_op_index.find({ ref.counter, m_actors[ref.actor] }); };
    Op op;
    op.id = { in.id.counter, m_actors[in.id.actor] };
    if (in.action > 7)
        return base::error("document: unknown action");
    op.obj = 0;
    if (in.obj.counter != 0 && in.obj == m_last_obj_ref) {
        op.obj = m_last_obj;
    } else if (in.obj.counter != 0) {
        auto make = find(in.obj);
        if (make == none)
            return base::error("document: operation before its object exists");
        if (!(ops[make].action == 0 || ops[make].action == 2 || ops[make].action == 4 || ops[make].action == 6))
            return base::error("document: operation on something that is not an object");
        op.obj = ops[make].made_object();
        // Ops of one object arrive together: the next op most likely has the same one.
        m_last_obj_ref = in.obj;
        m_last_obj = op.obj;
    }
    auto& object = m_ops.m_objects[op.obj];
    bool sequence = object.is_sequence();
    if (sequence == in.map_key)
        return base::error("document: operation key does not match its object kind");
    if (sequence) {
        if (in.elem.counter != 0) {
            // In document order an insert usually follows the element it goes after.
            auto previous = static_cast<std::uint32_t>(ops.size() - 1);
            bool hit = !ops.empty() && ops[previous].id.counter == in.elem.counter && ops[previous].id.actor == m_actors[in.elem.actor];
            op.key = hit ? previous : find(in.elem);
            if (op.key == none || !ops[op.key].insert || ops[op.key].obj != op.obj)
                return base::error("document: operation refers to an unknown list element");
        } else if (!in.insert) {
            return base::error("document: update of the list head");
        }
    } else {
        if (in.insert)
            return base::error("document: insert into a map");
        op.key = m_ops.intern_key(in.key);
    }
    op.insert = in.insert;
    op.action = in.action;
    op.set_value(m_ops.pack(in.value));
    op.expand = in.expand;
    TRY_VOID(check_owner(op.id));
    auto index = static_cast<std::uint32_t>(ops.size());
    ops.push_back(op);
    if (!m_ops.m_op_index.insert(index))
        return base::error("document: duplicate op id");
    m_ops.m_max_op = std::max<std::uint64_t>(m_ops.m_max_op, std::uint64_t{ op.id.counter });
    if (in.mark_name)
        m_ops.m_mark_names.emplace(index, *in.mark_name);
    for (auto const& succ : in.succ)
        m_successors.emplace_back(index, OpId{ succ.counter, m_actors[succ.actor] });
    if (op.action == 0 || op.action == 2 || op.action == 4 || op.action == 6)
        ops[index].value_payload = m_ops.add_object(op.action == 2 ? ObjType::List : op.action == 4 ? ObjType::Text : op.action == 6 ? ObjType::Table : ObjType::Map, index);

    auto& target = m_ops.m_objects[op.obj];
    if (!target.is_sequence()) {
        // Map ops must arrive sorted by key, then op id; binary search relies on it.
        if (m_last_object == op.obj && m_last_map_op != none) {
            auto const& previous = ops[m_last_map_op];
            auto const& key = m_ops.m_keys[op.key];
            auto const& previous_key = m_ops.m_keys[previous.key];
            if (key < previous_key || (key == previous_key && !m_ops.op_less(previous.id, op.id)))
                return base::error("document: map operations out of order " + key + " after " + previous_key);
        }
        if (m_entries_object != op.obj)
            flush_map_entries();
        m_last_object = op.obj;
        m_last_map_op = index;
        m_entries_object = op.obj;
        m_entries.push_back(m_ops.map_entry(index));
    } else if (op.insert) {
        if (m_elements_object != op.obj) {
            flush_elements();
            m_elements_object = op.obj;
        }
        m_elements.push_back(index);
    } else if (op.action != std::uint8_t(Action::Delete)) {
        m_ops.m_elem_ops[op.key].push_back(index);
    }
    return {};
}

base::Result<void> DocumentLoader::resolve_successors()
{
    auto& ops = m_ops.m_ops;
    // (successor, predecessor) pairs; a successor that is no stored op is a deletion.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    pairs.reserve(m_successors.size());
    for (auto [pred, succ_id] : m_successors) {
        auto succ = m_ops.m_op_index.find(succ_id);
        if (succ == none) {
            TRY_VOID(check_owner(succ_id));
            Op del;
            del.id = succ_id;
            del.obj = ops[pred].obj;
            del.key = m_ops.m_objects[del.obj].is_sequence() ? m_ops.element_of(pred) : ops[pred].key;
            del.action = std::uint8_t(Action::Delete);
            succ = static_cast<std::uint32_t>(ops.size());
            ops.push_back(del);
            (void)m_ops.m_op_index.insert(succ); // not found just above
            m_ops.m_max_op = std::max<std::uint64_t>(m_ops.m_max_op, std::uint64_t{ succ_id.counter });
        } else if (ops[succ].obj != ops[pred].obj) {
            return base::error("document: successor in another object");
        }
        pairs.emplace_back(succ, pred);
    }
    m_successors = {};
    std::sort(pairs.begin(), pairs.end(), [&](auto const& a, auto const& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return m_ops.op_less(ops[a.second].id, ops[b.second].id);
    });
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    auto& pool = m_ops.m_preds;
    pool.reserve(pairs.size());
    m_ops.m_pred_owner.reserve(pairs.size());
    auto& ranges = m_ops.m_pred_ranges;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        auto [succ, pred] = pairs[i];
        if (i == 0 || pairs[i - 1].first != succ)
            ranges.push_back({ succ, static_cast<std::uint32_t>(pool.size()), 0 });
        if (ranges.back().count == max_predecessors)
            return base::error("document: an operation with too many predecessors");
        ++ranges.back().count;
        pool.push_back(pred);
        m_ops.m_pred_owner.push_back(ops[succ].id);
        if (ops[succ].action == std::uint8_t(Action::Increment)) {
            auto by = to_scalar(m_ops.unpack(ops[succ].value()));
            if (auto* v = std::get_if<std::int64_t>(&by))
                m_ops.m_increments[pred] += *v;
            else if (auto* u = std::get_if<std::uint64_t>(&by))
                m_ops.m_increments[pred] += static_cast<std::int64_t>(*u);
        } else {
            ops[pred].add_successor();
        }
    }
    for (std::uint32_t i = 0; i < m_ops.m_objects.size(); ++i) {
        auto& object = m_ops.m_objects[i];
        for (auto& entry : object.map_ops)
            entry.visible = m_ops.is_visible(ops[entry.op]);
        if (!object.seq)
            continue;
        object.seq->reset_visibility([&](std::uint32_t elem) {
            if (ops[elem].action == std::uint8_t(Action::Mark))
                return false;
            return m_ops.winner_at_element(elem) != none;
        });
        if (object.type == ObjType::Text)
            object.seq->set_cached_text(m_ops.text(i));
    }
    return {};
}

base::Result<void> DocumentLoader::read_changes(ColumnSet const& columns, std::size_t max_rows)
{
    UlebDecoder actor_col(column_of(columns, change_column::actor));
    DeltaDecoder seq_col(column_of(columns, change_column::seq));
    DeltaDecoder max_op_col(column_of(columns, change_column::max_op));
    DeltaDecoder time_col(column_of(columns, change_column::time));
    StringDecoder message_col(column_of(columns, change_column::message));
    UlebDecoder deps_group(column_of(columns, change_column::deps_group));
    DeltaDecoder deps_index(column_of(columns, change_column::deps_index));
    UlebDecoder extra_meta(column_of(columns, change_column::extra_meta));
    Reader extra_data(column_of(columns, change_column::extra_data));

    auto done = [&] {
        return actor_col.done() && seq_col.done() && max_op_col.done() && time_col.done() && message_col.done()
            && deps_group.done() && deps_index.done() && extra_meta.done() && extra_data.done();
    };
    std::vector<std::uint64_t> seq_of(m_actors.size(), 0);
    std::vector<std::uint64_t> last_max(m_actors.size(), 0);
    while (!done()) {
        if (m_changes.size() >= max_rows)
            return base::error("document: more changes than the chunk can hold");
        CRDT_TRY(actor, actor_col.next());
        CRDT_TRY(seq, seq_col.next());
        CRDT_TRY(max_op, max_op_col.next());
        CRDT_TRY(time, time_col.next());
        CRDT_TRY(message, message_col.next());
        CRDT_TRY(dep_count, deps_group.next());
        if (!*actor || **actor >= m_actors.size() || !*seq || !*max_op || **max_op < 0)
            return base::error("document: invalid change metadata");
        ChangeMeta meta;
        meta.actor = m_actors[**actor];
        meta.seq = static_cast<std::uint64_t>(**seq);
        meta.max_op = static_cast<std::uint64_t>(**max_op);
        meta.time = time->value_or(0);
        meta.message = std::move(*message);
        if (dep_count->value_or(0) > m_changes.size())
            return base::error("document: too many dependencies");
        for (std::uint64_t i = 0; i < dep_count->value_or(0); ++i) {
            CRDT_TRY(dep, deps_index.next());
            if (!*dep || **dep < 0 || static_cast<std::uint64_t>(**dep) >= m_changes.size())
                return base::error("document: dependency on an unknown change");
            meta.deps.push_back(static_cast<std::uint32_t>(**dep));
        }
        CRDT_TRY(meta_value, extra_meta.next());
        CRDT_TRY(extra, extra_data.bytes(meta_value->value_or(0) >> 4));
        meta.extra.assign(extra->begin(), extra->end());
        auto& seq_count = seq_of[**actor];
        if (meta.seq != ++seq_count || meta.max_op < last_max[**actor])
            return base::error("document: changes out of order");
        last_max[**actor] = meta.max_op;
        m_changes.push_back(std::move(meta));
    }
    m_op_budget = 0;
    m_last_max_op.assign(m_ops.m_actors.size(), 0);
    for (std::size_t i = 0; i < last_max.size(); ++i) {
        m_op_budget += last_max[i];
        m_last_max_op[m_actors[i]] = last_max[i];
    }
    return {};
}

#undef CRDT_TRY

base::Result<std::unique_ptr<OpSet>> OpSet::load_document(std::span<std::uint8_t const> contents, ActorId actor)
{
    auto ops = std::make_unique<OpSet>(std::move(actor));
    DocumentLoader loader(*ops);
    TRY_VOID(loader.load(contents));
    return ops;
}

} // namespace crdt
