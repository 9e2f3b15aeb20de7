#pragma once

// One function per chat action member, grouped by what they touch
// (apply_messages.cpp, apply_structure.cpp, apply_workspaces.cpp,
// apply_calls.cpp). Each answers the reason when it refuses the action; a
// refusal writes nothing.

#include "actions/vocabulary/chat_action.h"
#include "base/result.h"
#include "crdt/document.h"
#include "doc/acting_person.h"

namespace chat::doc::members {

base::Result<void> apply(crdt::Document&, action::SendMessage const&);
base::Result<void> apply(crdt::Document&, action::EditMessage const&, ActingPerson const&);
base::Result<void> apply(crdt::Document&, action::DeleteMessage const&, ActingPerson const&);
base::Result<void> apply(crdt::Document&, action::AddReaction const&);
base::Result<void> apply(crdt::Document&, action::RemoveReaction const&);
base::Result<void> apply(crdt::Document&, action::PinMessage const&);
base::Result<void> apply(crdt::Document&, action::MarkRead const&);
base::Result<void> apply(crdt::Document&, action::SetAgentWork const&);

base::Result<void> apply(crdt::Document&, action::CreateChannel const&);
base::Result<void> apply(crdt::Document&, action::CreateCategory const&);
base::Result<void> apply(crdt::Document&, action::RenameCategory const&);
base::Result<void> apply(crdt::Document&, action::DeleteCategory const&);
base::Result<void> apply(crdt::Document&, action::SetCategoryCollapsed const&);
base::Result<void> apply(crdt::Document&, action::ReorderChannel const&);
base::Result<void> apply(crdt::Document&, action::RenameChannel const&);
base::Result<void> apply(crdt::Document&, action::DeleteChannel const&);
base::Result<void> apply(crdt::Document&, action::ArchiveChannel const&);

base::Result<void> apply(crdt::Document&, action::RestoreMessage const&, ActingPerson const&);
base::Result<void> apply(crdt::Document&, action::RestoreChannel const&);
base::Result<void> apply(crdt::Document&, action::RestoreCategory const&);

base::Result<void> apply(crdt::Document&, action::JoinCall const&);
base::Result<void> apply(crdt::Document&, action::LeaveCall const&);
base::Result<void> apply(crdt::Document&, action::SetCallState const&);
base::Result<void> apply(crdt::Document&, action::SetScreenShare const&);
base::Result<void> apply(crdt::Document&, action::SetCallTicket const&);
base::Result<void> apply(crdt::Document&, action::SetCallVideoCaps const&);

base::Result<void> apply(crdt::Document&, action::CreateWorkspace const&);
base::Result<void> apply(crdt::Document&, action::RenameWorkspace const&);

} // namespace chat::doc::members
