#include "crdt/change_recorder.h"

#include "crdt/op_set.h"

#include <algorithm>
#include <unordered_map>

namespace crdt {

namespace {

std::int64_t increment_by(OpSet const& ops, std::uint32_t op)
{
    auto by = ops.value_of(op);
    auto const* scalar = std::get_if<ScalarValue>(&by);
    if (!scalar)
        return 0;
    if (auto const* i = std::get_if<std::int64_t>(scalar))
        return *i;
    if (auto const* u = std::get_if<std::uint64_t>(scalar))
        return static_cast<std::int64_t>(*u);
    return 0;
}

bool among(std::span<std::uint32_t const> preds, std::uint32_t op)
{
    return std::find(preds.begin(), preds.end(), op) != preds.end();
}

} // namespace

ChangeRecorder::Before ChangeRecorder::observe(OpSet const& ops, Op const& op, std::span<std::uint32_t const> preds) const
{
    Before before{ .object = op.obj, .sequence = ops.m_objects[op.obj].is_sequence(), .watched = {} };
    if (op.action == std::uint8_t(Action::Mark))
        return before;
    auto watch = [&](std::uint32_t slot) {
        for (auto const& w : before.watched)
            if (w.slot == slot)
                return;
        Watched w{ .slot = slot, .winner = none, .visible = false };
        if (before.sequence) {
            w.winner = ops.winner_at_element(slot);
            auto const& seq = ops.m_objects[op.obj].seq;
            w.visible = seq && ops.m_ops[slot].action != std::uint8_t(Action::Mark) && seq->is_visible(ops.m_ops, slot);
        } else if (auto const* entry = ops.winner_entry_at_key(op.obj, ops.m_keys[slot])) {
            w.winner = entry->op;
            w.visible = true;
        }
        before.watched.push_back(w);
    };
    if (!before.sequence || !op.insert)
        watch(op.key);
    for (auto pred : preds)
        watch(before.sequence ? ops.element_of(pred) : ops.m_ops[pred].key);
    return before;
}

void ChangeRecorder::record(OpSet const& ops, std::uint32_t index, Before const& before)
{
    if (ops.m_ops[index].action == std::uint8_t(Action::Mark))
        return;
    if (before.sequence)
        record_sequence(ops, index, before);
    else
        record_map(ops, index, before);
}

void ChangeRecorder::record_map(OpSet const& ops, std::uint32_t index, Before const& before)
{
    auto const& op = ops.m_ops[index];
    auto const preds = ops.preds_of(index);
    for (auto const& w : before.watched) {
        auto const* entry = ops.winner_entry_at_key(before.object, ops.m_keys[w.slot]);
        auto const winner = entry ? entry->op : none;
        Patch patch{ .prop = ops.m_keys[w.slot] };
        if (winner == w.winner) {
            if (winner == none || op.action != std::uint8_t(Action::Increment) || !among(preds, winner))
                continue;
            patch.action = PatchAction::Increment;
            patch.by = increment_by(ops, index);
        } else if (winner == none) {
            patch.action = PatchAction::Delete;
            patch.count = 1;
        } else {
            patch.action = PatchAction::Put;
            patch.values.push_back(ops.value_of(winner));
        }
        add(before.object, std::move(patch));
    }
}

void ChangeRecorder::record_sequence(OpSet const& ops, std::uint32_t index, Before const& before)
{
    auto const& op = ops.m_ops[index];
    auto const& object = ops.m_objects[before.object];
    auto const& seq = *object.seq;
    auto const preds = ops.preds_of(index);
    auto change = [&](std::uint32_t elem, std::uint32_t winner_before, bool visible_before) {
        auto const winner = ops.winner_at_element(elem);
        bool const visible = seq.is_visible(ops.m_ops, elem);
        Patch patch{ .prop = seq.visible_before(ops.m_ops, elem) };
        if (visible && !visible_before) {
            auto value = ops.value_of(winner);
            auto const* scalar = std::get_if<ScalarValue>(&value);
            auto const* text = scalar ? std::get_if<std::string>(scalar) : nullptr;
            if (object.type == ObjType::Text && text) {
                patch.action = PatchAction::SpliceText;
                patch.count = 1;
                patch.text = std::move(*text);
            } else {
                patch.action = PatchAction::Insert;
                patch.values.push_back(std::move(value));
            }
        } else if (!visible && visible_before) {
            patch.action = PatchAction::Delete;
            patch.count = 1;
        } else if (visible && winner != winner_before) {
            patch.action = PatchAction::Put;
            patch.values.push_back(ops.value_of(winner));
        } else if (visible && op.action == std::uint8_t(Action::Increment) && among(preds, winner)) {
            patch.action = PatchAction::Increment;
            patch.by = increment_by(ops, index);
        } else {
            return;
        }
        add(before.object, std::move(patch));
    };
    if (op.insert)
        change(index, none, false);
    for (auto const& w : before.watched)
        change(w.slot, w.winner, w.visible);
}

// Runs of typing, inserting and deleting become one patch each.
void ChangeRecorder::add(std::uint32_t object, Patch patch)
{
    if (!m_patches.empty() && m_objects.back() == object) {
        auto& last = m_patches.back();
        auto const* at = std::get_if<std::size_t>(&patch.prop);
        auto* last_at = std::get_if<std::size_t>(&last.prop);
        if (at && last_at && last.action == patch.action) {
            if (patch.action == PatchAction::SpliceText && *last_at + last.count == *at) {
                last.text += patch.text;
                last.count += patch.count;
                return;
            }
            if (patch.action == PatchAction::Insert && *last_at + last.values.size() == *at) {
                last.values.push_back(std::move(patch.values.front()));
                return;
            }
            if (patch.action == PatchAction::Delete && (*at == *last_at || *at + 1 == *last_at)) {
                *last_at = *at;
                ++last.count;
                return;
            }
        }
    }
    m_patches.push_back(std::move(patch));
    m_objects.push_back(object);
}

void ChangeRecorder::replaced()
{
    m_whole_document = true;
    m_patches.clear();
    m_objects.clear();
}

ChangeReport ChangeRecorder::take(OpSet const& ops, std::vector<ChangeHash> heads)
{
    std::unordered_map<std::uint32_t, std::vector<PathStep>> paths;
    auto path_of = [&](std::uint32_t object) -> std::vector<PathStep> const& {
        auto [found, added] = paths.try_emplace(object);
        if (!added)
            return found->second;
        auto& steps = found->second;
        for (auto current = object; current != 0;) {
            auto const make = ops.m_objects[current].make_op;
            auto const parent = ops.m_ops[make].obj;
            auto const& holder = ops.m_objects[parent];
            Prop prop = holder.is_sequence()
                ? Prop(holder.seq->visible_before(ops.m_ops, ops.element_of(make)))
                : Prop(ops.m_keys[ops.m_ops[make].key]);
            steps.push_back({ ops.object_id(parent), std::move(prop) });
            current = parent;
        }
        std::reverse(steps.begin(), steps.end());
        return steps;
    };
    ChangeReport report{ .since = std::move(m_since), .heads = heads, .whole_document = m_whole_document, .patches = {} };
    report.patches.reserve(m_patches.size());
    for (std::size_t i = 0; i < m_patches.size(); ++i) {
        auto& patch = m_patches[i];
        patch.obj = ops.object_id(m_objects[i]);
        patch.obj_type = ops.m_objects[m_objects[i]].type;
        patch.path = path_of(m_objects[i]);
        report.patches.push_back(std::move(patch));
    }
    m_since = std::move(heads);
    m_whole_document = false;
    m_patches.clear();
    m_objects.clear();
    return report;
}

} // namespace crdt
