#pragma once

// Applying a chat action to the shared document. An action whose target is
// gone, or that would change nothing, leaves the document as it was and
// still succeeds. Values are written only when they differ wherever that is
// possible, so a repeated action adds nothing to the document's history.
//
// An action the document must not take is refused with its reason and
// writes nothing: a message that fails the send checks, an edit or delete
// of someone else's message, a channel or category whose id is taken.

#include "actions/vocabulary/chat_action.h"
#include "base/result.h"
#include "crdt/document.h"
#include "doc/acting_person.h"

namespace chat::doc {

base::Result<void> apply_chat_action(crdt::Document&, ChatAction const&, ActingPerson const& by);

} // namespace chat::doc
