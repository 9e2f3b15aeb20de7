// crdt-tool: inspect and merge Automerge files from the command line.
//   crdt-tool dump FILE        the document as JSON
//   crdt-tool heads FILE       the heads in hex, one per line, sorted
//   crdt-tool merge A B OUT    writes the merge of A and B to OUT

#include "crdt/document.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

base::Result<crdt::Document> load_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return base::error(path + ": cannot open");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto doc = crdt::Document::load(bytes);
    if (!doc)
        return base::error(path + ": " + doc.error());
    return doc;
}

nlohmann::json scalar_json(crdt::ScalarValue const& scalar)
{
    struct Visitor {
        nlohmann::json operator()(crdt::Null) const { return nullptr; }
        nlohmann::json operator()(std::string const& s) const { return s; }
        nlohmann::json operator()(std::int64_t v) const { return v; }
        nlohmann::json operator()(std::uint64_t v) const { return v; }
        nlohmann::json operator()(double v) const { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }
        nlohmann::json operator()(bool v) const { return v; }
        nlohmann::json operator()(crdt::Counter c) const { return c.value; }
        nlohmann::json operator()(crdt::Timestamp t) const { return t.value; }
        nlohmann::json operator()(crdt::Bytes const& b) const { return b.data; }
        nlohmann::json operator()(crdt::UnknownValue const& u) const { return u.data; }
    };
    return std::visit(Visitor{}, scalar);
}

// One value as compact JSON; text that is not UTF-8 is written with replacement characters.
std::string leaf_text(nlohmann::json const& leaf)
{
    return leaf.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// An open map or list and how far its members are written.
struct OpenObject {
    crdt::ObjectRef ref;
    std::vector<std::string> keys; // a map's, sorted; empty for a list
    std::size_t size = 0;
    std::size_t next = 0;

    bool is_map() const { return ref.type == crdt::ObjType::Map || ref.type == crdt::ObjType::Table; }
};

// Writes `top` as JSON with maps' keys sorted and texts as strings. The walk
// keeps its own stack: a document can nest deeper than the call stack goes.
void write_json(std::ostream& out, crdt::Document const& doc, crdt::ObjectRef const& top)
{
    std::vector<OpenObject> open;
    auto enter = [&](crdt::ObjectRef const& ref) {
        if (ref.type == crdt::ObjType::Text) {
            out << leaf_text(doc.text(ref.id).value_or(""));
            return;
        }
        OpenObject object{ref, {}, 0, 0};
        if (object.is_map()) {
            object.keys = doc.keys(ref.id);
            std::sort(object.keys.begin(), object.keys.end());
            object.size = object.keys.size();
        } else {
            object.size = doc.length(ref.id);
        }
        out << (object.is_map() ? '{' : '[');
        open.push_back(std::move(object));
    };
    enter(top);
    while (!open.empty()) {
        auto& object = open.back();
        if (object.next == object.size) {
            out << (object.is_map() ? '}' : ']');
            open.pop_back();
            continue;
        }
        if (object.next > 0)
            out << ',';
        std::optional<crdt::Value> value;
        if (object.is_map()) {
            auto const& key = object.keys[object.next];
            out << leaf_text(key) << ':';
            value = doc.get(object.ref.id, key);
        } else {
            value = doc.get(object.ref.id, object.next);
        }
        ++object.next; // `object` is not used past here: entering a child may move it
        if (!value)
            out << "null";
        else if (auto const* child = std::get_if<crdt::ObjectRef>(&*value))
            enter(*child);
        else
            out << leaf_text(scalar_json(std::get<crdt::ScalarValue>(*value)));
    }
}

int fail(std::string const& message)
{
    std::fprintf(stderr, "crdt-tool: %s\n", message.c_str());
    return 1;
}

int usage()
{
    return fail("usage: crdt-tool dump FILE | heads FILE | merge A B OUT");
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && (args[0] == "dump" || args[0] == "heads")) {
        auto doc = load_file(args[1]);
        if (!doc)
            return fail(doc.error());
        if (args[0] == "dump") {
            write_json(std::cout, *doc, { crdt::ROOT, crdt::ObjType::Map });
            std::cout << '\n';
        } else {
            for (auto const& head : doc->heads())
                std::cout << head.to_hex() << '\n';
        }
        return 0;
    }
    if (args.size() == 4 && args[0] == "merge") {
        auto a = load_file(args[1]);
        if (!a)
            return fail(a.error());
        auto b = load_file(args[2]);
        if (!b)
            return fail(b.error());
        if (auto merged = a->merge(*b); !merged)
            return fail("merge: " + merged.error());
        auto bytes = a->save();
        std::ofstream out(args[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return fail(args[3] + ": cannot write");
        return 0;
    }
    return usage();
}
