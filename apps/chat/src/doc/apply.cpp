#include "doc/apply.h"

#include "doc/apply_members.h"

namespace chat::doc {

base::Result<void> apply_chat_action(crdt::Document& doc, ChatAction const& action, ActingPerson const& by)
{
    return std::visit(
        [&](auto const& member) -> base::Result<void> {
            // Only the members that change someone's message ask who acts.
            if constexpr (requires { members::apply(doc, member, by); })
                return members::apply(doc, member, by);
            else
                return members::apply(doc, member);
        },
        action);
}

} // namespace chat::doc
