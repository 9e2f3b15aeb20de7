// Document lifecycle, reads, history and storage; writes are in document_writes.cpp.

#include "crdt/document.h"

#include "crdt/chunk.h"
#include "crdt/op_set.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace crdt {

// Each default-constructed document gets a fresh random actor.
Document::Document() : Document(ActorId::random()) {}
Document::Document(ActorId actor) : m_ops(std::make_unique<OpSet>(std::move(actor))) {}
// Takes an op set that is already built; load uses this after reading and applying its chunks.
Document::Document(std::unique_ptr<OpSet> ops) : m_ops(std::move(ops)) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

ActorId const& Document::actor() const { return m_ops->actor(); }

void Document::set_actor(ActorId actor)
{
    commit();
    m_ops->set_actor(std::move(actor));
}

// Reads.

namespace {

std::optional<std::uint32_t> map_like(OpSet const& ops, ObjId const& obj)
{
    auto index = ops.find_object(obj);
    if (!index || is_sequence(ops.object(*index).type))
        return std::nullopt;
    return index;
}

std::optional<std::uint32_t> sequence_like(OpSet const& ops, ObjId const& obj)
{
    auto index = ops.find_object(obj);
    if (!index || !is_sequence(ops.object(*index).type))
        return std::nullopt;
    return index;
}

std::vector<Value> values_of(OpSet const& ops, std::vector<std::uint32_t> const& indices)
{
    std::vector<Value> out;
    for (auto op : indices)
        out.push_back(ops.value_of(op));
    return out;
}

} // namespace

std::optional<Value> Document::get(ObjId const& obj, std::string_view key) const
{
    auto object = map_like(*m_ops, obj);
    if (!object)
        return std::nullopt;
    auto const* winner = m_ops->winner_entry_at_key(*object, key);
    if (!winner)
        return std::nullopt;
    return m_ops->value_of(*winner);
}

std::optional<Value> Document::get(ObjId const& obj, std::size_t index) const
{
    auto object = sequence_like(*m_ops, obj);
    if (!object)
        return std::nullopt;
    auto elem = m_ops->element_at(*object, index);
    if (!elem)
        return std::nullopt;
    return m_ops->value_of(m_ops->winner_at_element(*elem));
}

std::vector<Value> Document::get_all(ObjId const& obj, std::string_view key) const
{
    auto object = map_like(*m_ops, obj);
    if (!object)
        return {};
    return values_of(*m_ops, m_ops->visible_at_key(*object, key));
}

std::vector<Value> Document::get_all(ObjId const& obj, std::size_t index) const
{
    auto object = sequence_like(*m_ops, obj);
    if (!object)
        return {};
    auto elem = m_ops->element_at(*object, index);
    if (!elem)
        return {};
    return values_of(*m_ops, m_ops->visible_at_element(*elem));
}

std::vector<std::string> Document::keys(ObjId const& obj) const
{
    auto object = map_like(*m_ops, obj);
    return object ? m_ops->keys(*object) : std::vector<std::string>{};
}

std::size_t Document::length(ObjId const& obj) const
{
    auto object = m_ops->find_object(obj);
    return object ? m_ops->length(*object) : 0;
}

std::optional<std::string> Document::text(ObjId const& obj) const
{
    auto object = m_ops->find_object(obj);
    if (!object || m_ops->object(*object).type != ObjType::Text)
        return std::nullopt;
    return m_ops->text(*object);
}

void Document::for_each_entry(ObjId const& map,
                              std::function<void(std::string_view key, Value&& value)> const& visit) const
{
    view(map).for_each_entry([&](std::string_view key, ValueView const& value) { visit(key, value.value()); });
}

void Document::for_each_element(ObjId const& list, std::function<void(Value&& value)> const& visit) const
{
    view(list).for_each_element([&](ValueView const& value) { visit(value.value()); });
}

ObjectView Document::view(ObjId const& obj) const
{
    auto object = m_ops->find_object(obj);
    return object ? ObjectView(m_ops.get(), *object, m_ops->object(*object).type) : ObjectView();
}

std::optional<ObjType> Document::object_type(ObjId const& obj) const
{
    auto object = m_ops->find_object(obj);
    if (!object)
        return std::nullopt;
    return m_ops->object(*object).type;
}

// History.

std::vector<ChangeHash> Document::heads()
{
    // Commits pending ops first, so the heads include them.
    commit();
    return m_ops->heads();
}

// Commits pending ops with no message and no time.
void Document::commit() { m_ops->commit(std::nullopt, std::nullopt); }

void Document::commit(CommitOptions const& options) { m_ops->commit(options.message, options.time); }

bool Document::has_pending() const { return m_ops->has_pending(); }

std::size_t Document::pending_ops() const { return m_ops->pending_ops(); }

std::size_t Document::queued_changes() const { return m_ops->queued_changes(); }

std::size_t Document::change_count() const { return m_ops->change_count(); }

bool Document::has_change(ChangeHash const& hash) const { return m_ops->change_index(hash).has_value(); }

std::optional<std::vector<std::uint8_t>> Document::get_change_by_hash(ChangeHash const& hash) const
{
    auto index = m_ops->change_index(hash);
    if (!index)
        return std::nullopt;
    return m_ops->encode_change_chunk(*index);
}

std::vector<ChangeHash> Document::missing_deps(std::span<ChangeHash const> heads) const
{
    return m_ops->missing_deps(heads);
}

std::vector<std::vector<std::uint8_t>> Document::get_changes(std::span<ChangeHash const> since)
{
    commit();
    std::vector<std::vector<std::uint8_t>> out;
    for (auto index : m_ops->changes_since({ since.begin(), since.end() }))
        out.push_back(m_ops->encode_change_chunk(static_cast<std::uint32_t>(index)));
    return out;
}

namespace {

// Keeps the hash and the raw contents next to the decoded change, since apply_change takes all
// three.
struct DecodedChange {
    ChangeData change;
    ChangeHash hash;
    std::vector<std::uint8_t> contents;
};

// Appends the changes of a loaded document chunk that `ops` lacks.
base::Result<void> decode_loaded(OpSet const& ops, OpSet const& loaded, std::vector<DecodedChange>& out)
{
    for (std::uint32_t i = 0; i < loaded.change_count(); ++i) {
        // Changes are matched by hash; a change our op set already has is skipped.
        if (ops.change_index(loaded.change_hash(i)))
            continue;
        // Encoding the change alone and reading it back gives the same hash and contents that an
        // incoming change chunk would have.
        auto again = read_chunks(loaded.encode_change_chunk(i));
        auto change = decode_change(again->front().contents);
        if (!change)
            return std::move(change).take_error();
        out.push_back({ std::move(*change), again->front().hash, std::move(again->front().contents) });
    }
    return {};
}

// Decodes every change in the chunks, in order, before any is applied: bytes
// that do not decode then change nothing. A document chunk contributes its
// changes; changes `ops` already has are left out.
base::Result<std::vector<DecodedChange>> decode_chunks(OpSet const& ops, std::vector<Chunk>& chunks)
{
    std::vector<DecodedChange> out;
    for (auto& chunk : chunks) {
        if (chunk.type == ChunkType::Document) {
            // The document chunk is loaded into a separate op set only to list its changes; our op
            // set is not touched here.
            auto loaded = OpSet::load_document(chunk.contents, ops.actor());
            if (!loaded)
                return std::move(loaded).take_error();
            TRY_VOID(decode_loaded(ops, **loaded, out));
            continue;
        }
        // Only our op set is checked, not the changes gathered earlier in this loop.
        if (ops.change_index(chunk.hash))
            continue;
        auto change = decode_change(chunk.contents);
        if (!change)
            return std::move(change).take_error();
        out.push_back({ std::move(*change), chunk.hash, std::move(chunk.contents) });
    }
    return out;
}

base::Result<void> apply_decoded(OpSet& ops, std::vector<DecodedChange>& changes)
{
    for (auto& change : changes)
        TRY_VOID(ops.apply_change(std::move(change.change), change.hash, change.contents));
    return {};
}

base::Result<void> apply_chunks(OpSet& ops, std::vector<Chunk>& chunks)
{
    auto decoded = decode_chunks(ops, chunks);
    if (!decoded)
        return std::move(decoded).take_error();
    return apply_decoded(ops, *decoded);
}

} // namespace

base::Result<void> Document::apply_chunk_list(std::vector<Chunk> chunks)
{
    // Pending local ops become a change first, so the count below includes them as ours.
    commit();
    // Columns this engine does not read live in the op set: swapping it for
    // a loaded one would drop them.
    if (chunks.empty() || chunks.front().type != ChunkType::Document || m_ops->queued_changes() > 0
        || m_ops->has_extra_columns())
        return apply_chunks(*m_ops, chunks);
    // From here the first chunk is used up, and the remaining chunks go to whichever side is kept.
    auto loaded = OpSet::load_document(chunks.front().contents, m_ops->actor());
    if (!loaded)
        return std::move(loaded).take_error();
    chunks.erase(chunks.begin());

    // The side with fewer changes the other lacks joins the other: a large
    // document arriving at a small one is taken as it is, with ours applied
    // to it, rather than applied change by change.
    std::vector<std::uint32_t> ours_only;
    // Collects, by hash, our changes that the loaded document lacks.
    for (std::uint32_t i = 0; i < m_ops->change_count(); ++i)
        if (!(*loaded)->change_index(m_ops->change_hash(i)))
            ours_only.push_back(i);
    // Changes only the loaded side has: its total minus the changes both share. Example: we hold
    // 10, 2 of them unknown to it, and it holds 50. Shared is then 8 and theirs_only is 42, which
    // is more than 2, so the loaded op set is kept and our 2 are applied to it. Had it held 9,
    // theirs_only would be 1, and its one change would join ours.
    auto const theirs_only = (*loaded)->change_count() - (m_ops->change_count() - ours_only.size());
    // A tie keeps our op set.
    if (theirs_only <= ours_only.size()) {
        // The loaded side's missing changes come first and then the other chunks; all of them are
        // decoded before any is applied.
        std::vector<DecodedChange> decoded;
        TRY_VOID(decode_loaded(*m_ops, **loaded, decoded));
        auto rest = decode_chunks(*m_ops, chunks);
        if (!rest)
            return std::move(rest).take_error();
        std::move(rest->begin(), rest->end(), std::back_inserter(decoded));
        return apply_decoded(*m_ops, decoded);
    }
    std::vector<Chunk> joining;
    // Our changes that the loaded side lacks are re-encoded as change chunks and placed before the
    // remaining incoming chunks.
    for (auto index : ours_only)
        joining.push_back(std::move(read_chunks(m_ops->encode_change_chunk(index))->front()));
    std::move(chunks.begin(), chunks.end(), std::back_inserter(joining));
    // A failure returns here, before the swap, and leaves our op set as it was.
    TRY_VOID(apply_chunks(**loaded, joining));
    // Called while our op set still exists; the next line destroys it.
    m_ops->pass_recorder_to(**loaded);
    m_ops = std::move(*loaded);
    return {};
}

void Document::record_changes(bool on)
{
    commit();
    m_ops->record_changes(on);
}

bool Document::recording_changes() const { return m_ops->recording_changes(); }

ChangeReport Document::take_change_report()
{
    commit();
    return m_ops->take_change_report();
}

base::Result<void> Document::apply_changes(std::span<std::vector<std::uint8_t> const> changes)
{
    std::vector<Chunk> chunks;
    for (auto const& bytes : changes) {
        auto read = read_chunks(bytes);
        if (!read)
            return std::move(read).take_error();
        for (auto& chunk : *read)
            chunks.push_back(std::move(chunk));
    }
    return apply_chunk_list(std::move(chunks));
}

base::Result<void> Document::merge(Document& other)
{
    commit();
    other.commit();
    std::vector<Chunk> chunks;
    for (auto index : other.m_ops->changes_since(m_ops->heads())) {
        auto read = read_chunks(other.m_ops->encode_change_chunk(index));
        if (!read)
            return std::move(read).take_error();
        chunks.push_back(std::move(read->front()));
    }
    return apply_chunks(*m_ops, chunks);
}

Document Document::fork() { return fork(ActorId::random()); }

Document Document::fork(ActorId actor)
{
    commit();
    // The copy is made by saving and reloading, so it shares no op set with this document and
    // carries the given actor.
    auto copy = load(m_ops->save_document(), std::move(actor));
    // Our own save always loads; anything else is a defect worth stopping on.
    if (!copy) {
        std::fprintf(stderr, "crdt: fork could not reload its own save: %s\n", copy.error().c_str());
        std::abort();
    }
    return std::move(*copy);
}

// Storage.

base::Result<Document> Document::load(std::span<std::uint8_t const> bytes) { return load(bytes, ActorId::random()); }

base::Result<Document> Document::load(std::span<std::uint8_t const> bytes, ActorId actor)
{
    auto chunks = read_chunks(bytes);
    if (!chunks)
        return std::move(chunks).take_error();
    std::unique_ptr<OpSet> ops;
    std::size_t first = 0;
    if (!chunks->empty() && chunks->front().type == ChunkType::Document) {
        auto loaded = OpSet::load_document(chunks->front().contents, actor);
        if (!loaded)
            return std::move(loaded).take_error();
        ops = std::move(*loaded);
        first = 1;
    } else {
        ops = std::make_unique<OpSet>(actor);
    }
    std::vector<Chunk> rest(std::make_move_iterator(chunks->begin() + static_cast<std::ptrdiff_t>(first)),
                            std::make_move_iterator(chunks->end()));
    TRY_VOID(apply_chunks(*ops, rest));
    // save_incremental then starts after everything loaded here.
    ops->mark_saved();
    return Document(std::move(ops));
}

base::Result<void> Document::load_incremental(std::span<std::uint8_t const> bytes)
{
    commit();
    auto chunks = read_chunks(bytes);
    if (!chunks)
        return std::move(chunks).take_error();
    return apply_chunk_list(std::move(*chunks));
}

std::vector<std::uint8_t> Document::save()
{
    commit();
    auto bytes = m_ops->save_document();
    m_ops->mark_saved();
    return bytes;
}

std::vector<std::uint8_t> Document::save_incremental()
{
    commit();
    std::vector<std::uint8_t> out;
    for (auto i = m_ops->saved_changes(); i < m_ops->change_count(); ++i) {
        auto chunk = m_ops->encode_change_chunk(static_cast<std::uint32_t>(i));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    m_ops->mark_saved();
    return out;
}

} // namespace crdt
