#pragma once

// Inside the engine only: the op set behind a Document, for code that works on
// the change history directly (the sync protocol).

#include "crdt/document.h"
#include "crdt/op_set.h"

namespace crdt {

struct DocumentAccess {
    static OpSet& ops(Document& doc) { return *doc.m_ops; }
};

} // namespace crdt
