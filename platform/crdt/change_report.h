#pragma once

// What commits, applied changes and merges did to the visible document, as
// patches in the order they happened: applying them one after the other to a
// copy of the document as it was gives the document as it is.

#include "crdt/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace crdt {

// A map key or a list or text index.
using Prop = std::variant<std::string, std::size_t>;

// One step down from the root: the object, and where in it the next one is.
struct PathStep {
    ObjId obj;
    Prop prop;
    bool operator==(PathStep const&) const = default;
};

enum class PatchAction : std::uint8_t {
    Put,        // a key or element shows a new value (values[0])
    Delete,     // a key, or `count` elements from an index, went away
    Insert,     // values inserted into a list at an index
    SpliceText, // text of `count` elements (characters) inserted into a text at an index
    Increment,  // the counter at a key or index grew by `by`
};

struct Patch {
    ObjId obj;
    ObjType obj_type = ObjType::Map;
    // From the root to obj, as the document is when the report is taken.
    std::vector<PathStep> path;
    PatchAction action = PatchAction::Put;
    Prop prop;                 // the key, or the index at the time of the patch
    std::vector<Value> values; // Put: the value; Insert: the values
    std::string text;          // SpliceText
    std::size_t count = 0;     // Delete: elements (1 for a key); SpliceText: elements
    std::int64_t by = 0;       // Increment
};

struct ChangeReport {
    // The heads the report starts from and ends at: a reader that last saw
    // other heads missed patches and must read the document again.
    std::vector<ChangeHash> since;
    std::vector<ChangeHash> heads;
    // The document was replaced wholesale (a document chunk taken as it is):
    // no patches, read everything.
    bool whole_document = false;
    std::vector<Patch> patches;
};

} // namespace crdt
