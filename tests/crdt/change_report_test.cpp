// Change reports: patches applied one after the other to a copy of the
// document as it was must give the document as it is, whatever mix of local
// writes, merges and applied changes happened in between.

#include "crdt/document.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace crdt;

namespace {

ActorId actor(int n)
{
    char hex[33];
    std::snprintf(hex, sizeof hex, "%032x", n + 0xa0);
    return *ActorId::from_hex(hex);
}

// What a reader that only follows reports knows of each object.
struct MirrorObject {
    ObjType type = ObjType::Map;
    std::map<std::string, Value> entries;
    std::vector<Value> elements;
    std::vector<std::string> characters; // text
};

std::vector<std::string> characters_of(std::string const& text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xc0) == 0x80)
            ++length;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

class Mirror {
public:
    Mirror() { m_objects[ROOT] = {}; }

    void apply(Patch const& patch)
    {
        auto& object = get(patch.obj, patch.obj_type);
        auto const* index = std::get_if<std::size_t>(&patch.prop);
        auto const* key = std::get_if<std::string>(&patch.prop);
        switch (patch.action) {
        case PatchAction::Put:
            ASSERT_EQ(patch.values.size(), 1u);
            note_object(patch.values[0]);
            if (key) {
                object.entries[*key] = patch.values[0];
            } else {
                ASSERT_LT(*index, object.elements.size());
                object.elements[*index] = patch.values[0];
            }
            break;
        case PatchAction::Delete:
            if (key) {
                ASSERT_EQ(object.entries.erase(*key), 1u) << "deleted key " << *key << " was not there";
            } else if (object.type == ObjType::Text) {
                ASSERT_LE(*index + patch.count, object.characters.size());
                auto at = object.characters.begin() + static_cast<std::ptrdiff_t>(*index);
                object.characters.erase(at, at + static_cast<std::ptrdiff_t>(patch.count));
            } else {
                ASSERT_LE(*index + patch.count, object.elements.size());
                auto at = object.elements.begin() + static_cast<std::ptrdiff_t>(*index);
                object.elements.erase(at, at + static_cast<std::ptrdiff_t>(patch.count));
            }
            break;
        case PatchAction::Insert:
            ASSERT_LE(*index, object.elements.size());
            for (auto const& value : patch.values)
                note_object(value);
            object.elements.insert(object.elements.begin() + static_cast<std::ptrdiff_t>(*index), patch.values.begin(),
                                   patch.values.end());
            break;
        case PatchAction::SpliceText: {
            ASSERT_LE(*index, object.characters.size());
            auto added = characters_of(patch.text);
            ASSERT_EQ(added.size(), patch.count);
            object.characters.insert(object.characters.begin() + static_cast<std::ptrdiff_t>(*index), added.begin(),
                                     added.end());
            break;
        }
        case PatchAction::Increment: {
            auto& value = key ? object.entries.at(*key) : object.elements.at(*index);
            std::get<Counter>(std::get<ScalarValue>(value)).value += patch.by;
            break;
        }
        }
    }

    // Every object reachable from the root reads as the mirror holds it.
    void expect_matches(Document const& doc, std::set<ObjId>& reachable) const { expect_object(doc, ROOT, reachable); }

private:
    MirrorObject& get(ObjId const& id, ObjType type)
    {
        auto [found, added] = m_objects.try_emplace(id);
        if (added)
            found->second.type = type;
        return found->second;
    }

    void note_object(Value const& value)
    {
        if (auto const* ref = std::get_if<ObjectRef>(&value))
            get(ref->id, ref->type);
    }

    void expect_object(Document const& doc, ObjId const& id, std::set<ObjId>& reachable) const
    {
        reachable.insert(id);
        auto found = m_objects.find(id);
        ASSERT_NE(found, m_objects.end()) << "no patch ever mentioned " << id.to_string();
        auto const& object = found->second;
        auto nested = [&](Value const& value) {
            if (auto const* ref = std::get_if<ObjectRef>(&value))
                expect_object(doc, ref->id, reachable);
        };
        switch (*doc.object_type(id)) {
        case ObjType::Map:
        case ObjType::Table: {
            auto const keys = doc.keys(id);
            ASSERT_EQ(keys.size(), object.entries.size()) << id.to_string();
            for (auto const& key : keys) {
                auto const value = doc.get(id, key);
                auto const mirrored = object.entries.find(key);
                ASSERT_NE(mirrored, object.entries.end()) << key;
                ASSERT_EQ(*value, mirrored->second) << key;
                nested(*value);
            }
            break;
        }
        case ObjType::List:
            ASSERT_EQ(doc.length(id), object.elements.size()) << id.to_string();
            for (std::size_t i = 0; i < object.elements.size(); ++i) {
                auto const value = doc.get(id, i);
                ASSERT_EQ(*value, object.elements[i]) << id.to_string() << " at " << i;
                nested(*value);
            }
            break;
        case ObjType::Text: {
            std::string text;
            for (auto const& c : object.characters)
                text += c;
            ASSERT_EQ(*doc.text(id), text) << id.to_string();
            break;
        }
        }
    }

    std::map<ObjId, MirrorObject> m_objects;
};

// Each reachable object's path leads to it from the root.
void expect_paths_lead_to_objects(Document const& doc, ChangeReport const& report, std::set<ObjId> const& reachable)
{
    for (auto const& patch : report.patches) {
        if (!reachable.contains(patch.obj))
            continue;
        ObjId at = ROOT;
        for (std::size_t i = 0; i < patch.path.size(); ++i) {
            auto const& step = patch.path[i];
            ASSERT_EQ(step.obj, at);
            auto const value = std::holds_alternative<std::string>(step.prop)
                ? doc.get(step.obj, std::get<std::string>(step.prop))
                : doc.get(step.obj, std::get<std::size_t>(step.prop));
            ASSERT_TRUE(value && is_object(*value));
            at = std::get<ObjectRef>(*value).id;
        }
        EXPECT_EQ(at, patch.obj);
    }
}

std::vector<ObjId> objects_of(Document const& doc, ObjId const& id)
{
    std::vector<ObjId> out{ id };
    auto visit = [&](Value&& value) {
        if (auto const* ref = std::get_if<ObjectRef>(&value))
            for (auto& inner : objects_of(doc, ref->id))
                out.push_back(std::move(inner));
    };
    doc.for_each_entry(id, [&](std::string_view, Value&& value) { visit(std::move(value)); });
    doc.for_each_element(id, [&](Value&& value) { visit(std::move(value)); });
    return out;
}

ScalarValue random_scalar(std::mt19937& random)
{
    switch (random() % 5) {
    case 0: return std::int64_t(random() % 100);
    case 1: return std::string(1 + random() % 3, static_cast<char>('a' + random() % 26));
    case 2: return bool(random() % 2);
    case 3: return Counter{ static_cast<std::int64_t>(random() % 10) };
    default: return Null{};
    }
}

std::string random_text(std::mt19937& random)
{
    static std::vector<std::string> const pieces = { "a", "b", "c", " ", "é", "😀", "ß" };
    std::string out;
    for (auto n = random() % 4; n > 0; --n)
        out += pieces[random() % pieces.size()];
    return out;
}

// One random write somewhere in the document; some fail (a missing counter),
// which is fine: a failed write changes nothing.
void random_write(Document& doc, std::mt19937& random)
{
    auto const objects = objects_of(doc, ROOT);
    auto const& obj = objects[random() % objects.size()];
    auto const type = *doc.object_type(obj);
    static std::vector<std::string> const keys = { "a", "b", "c", "d" };
    auto const length = doc.length(obj);
    if (type == ObjType::Map) {
        auto const& key = keys[random() % keys.size()];
        switch (random() % 6) {
        case 0: (void)doc.put_object(obj, key, static_cast<ObjType>(random() % 3)); break;
        case 1: (void)doc.delete_key(obj, key); break;
        case 2: (void)doc.increment(obj, key, 1 + random() % 5); break;
        default: (void)doc.put(obj, key, random_scalar(random)); break;
        }
    } else if (type == ObjType::List) {
        auto const index = length == 0 ? 0 : random() % length;
        switch (random() % 6) {
        case 0: (void)doc.insert_object(obj, random() % (length + 1), static_cast<ObjType>(random() % 3)); break;
        case 1: (void)doc.delete_index(obj, index); break;
        case 2: (void)doc.put(obj, index, random_scalar(random)); break;
        case 3: (void)doc.increment(obj, index, 2); break;
        case 4: {
            std::vector<ScalarValue> values(random() % 3);
            for (auto& value : values)
                value = random_scalar(random);
            (void)doc.splice(obj, random() % (length + 1), length == 0 ? 0 : random() % 2, values);
            break;
        }
        default: (void)doc.insert(obj, random() % (length + 1), random_scalar(random)); break;
        }
    } else if (type == ObjType::Text) {
        auto const at = random() % (length + 1);
        (void)doc.splice_text(obj, at, std::min<std::size_t>(length - at, random() % 3), random_text(random));
    }
}

TEST(ChangeReport, PatchesReplayedOnACopyGiveTheDocumentThroughWritesMergesAndAppliedChanges)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<Document> docs;
        std::vector<Mirror> mirrors(3);
        for (int i = 0; i < 3; ++i) {
            docs.emplace_back(actor(i));
            docs.back().record_changes(true);
        }
        for (int step = 0; step < 400; ++step) {
            auto& doc = docs[random() % 3];
            auto const roll = random() % 20;
            if (roll == 0) {
                ASSERT_TRUE(doc.merge(docs[random() % 3]));
            } else if (roll == 1) {
                auto& from = docs[random() % 3];
                auto const changes = from.get_changes(doc.heads());
                ASSERT_TRUE(doc.apply_changes(changes));
            } else if (roll == 2) {
                doc.commit();
            } else {
                random_write(doc, random);
            }
            if (random() % 8 != 0)
                continue;
            auto const index = static_cast<std::size_t>(&doc - docs.data());
            auto const report = doc.take_change_report();
            ASSERT_FALSE(report.whole_document);
            for (auto const& patch : report.patches) {
                mirrors[index].apply(patch);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            std::set<ObjId> reachable;
            mirrors[index].expect_matches(doc, reachable);
            if (::testing::Test::HasFatalFailure())
                return;
            expect_paths_lead_to_objects(doc, report, reachable);
        }
    }
}

TEST(ChangeReport, ConsecutiveReportsChainByHeadsAndRunsOfTypingAreOnePatch)
{
    Document doc(actor(1));
    doc.record_changes(true);
    auto const messages = *doc.put_object(ROOT, "messages", ObjType::List);
    auto const message = *doc.insert_object(messages, 0, ObjType::Map);
    auto const text = *doc.put_object(message, "text", ObjType::Text);
    auto const first = doc.take_change_report();
    EXPECT_TRUE(first.since.empty());
    EXPECT_EQ(first.heads, doc.heads());

    ASSERT_TRUE(doc.splice_text(text, 0, 0, "hello"));
    ASSERT_TRUE(doc.splice_text(text, 5, 0, " world"));
    ASSERT_TRUE(doc.splice_text(text, 10, 1, ""));
    ASSERT_TRUE(doc.splice_text(text, 9, 1, ""));
    auto const second = doc.take_change_report();
    EXPECT_EQ(second.since, first.heads);
    ASSERT_EQ(second.patches.size(), 2u);
    auto const& typed = second.patches[0];
    EXPECT_EQ(typed.action, PatchAction::SpliceText);
    EXPECT_EQ(typed.text, "hello world");
    EXPECT_EQ(typed.prop, Prop(std::size_t{ 0 }));
    auto const expected_path = std::vector<PathStep>{ { ROOT, Prop(std::string("messages")) },
                                                      { messages, Prop(std::size_t{ 0 }) },
                                                      { message, Prop(std::string("text")) } };
    EXPECT_EQ(typed.path, expected_path);
    auto const& erased = second.patches[1];
    EXPECT_EQ(erased.action, PatchAction::Delete);
    EXPECT_EQ(erased.prop, Prop(std::size_t{ 9 }));
    EXPECT_EQ(erased.count, 2u);
    EXPECT_TRUE(doc.take_change_report().patches.empty());
}

TEST(ChangeReport, ADocumentTakenWholeOrNotRecordingReportsWholeDocument)
{
    Document big(actor(1));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(big.put(ROOT, "k" + std::to_string(i), std::int64_t{ i }));
        big.commit();
    }
    Document small(actor(2));
    EXPECT_TRUE(small.take_change_report().whole_document);
    small.record_changes(true);
    ASSERT_TRUE(small.load_incremental(big.save()));
    auto const report = small.take_change_report();
    EXPECT_TRUE(report.whole_document);
    EXPECT_TRUE(report.patches.empty());
    EXPECT_EQ(report.heads, small.heads());
    ASSERT_TRUE(small.put(ROOT, "after", true));
    auto const next = small.take_change_report();
    EXPECT_FALSE(next.whole_document);
    ASSERT_EQ(next.patches.size(), 1u);
    EXPECT_EQ(next.patches[0].prop, Prop(std::string("after")));
}

} // namespace
