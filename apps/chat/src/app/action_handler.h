#pragma once

// How the action framework's executor runs one ChatAction on the document.

#include "actions/handler.h"
#include "actions/vocabulary/chat_action.h"
#include "crdt/document.h"
#include "doc/acting_person.h"

#include <optional>
#include <string>

namespace orvo_actions {
class ActionRegistry;
}

namespace chat {

// Runs one action on behalf of `by`. A refused action fails with the
// document's reason, which the handler also keeps for its caller: the
// executor's error names the action kind around it, for the logs.
class ChatActionHandler final : public orvo_actions::executor::TypedActionHandler<crdt::Document> {
public:
    ChatActionHandler(ChatAction action, doc::ActingPerson by) : m_action(std::move(action)), m_by(std::move(by)) {}
    std::string debug_text() const override;
    std::uint32_t schema_version() const override { return 0; }
    bool replicates() const override { return true; }

    std::optional<std::string> const& refusal() const { return m_refusal; }

protected:
    base::Result<void> apply_to(crdt::Document& doc) override;

private:
    ChatAction m_action;
    doc::ActingPerson m_by;
    std::optional<std::string> m_refusal;
};

// Registers the decoder of "chat.action"; operations are carried out by ChatApp itself.
// A decoded action comes without a person, so it may not change anyone's message.
void register_chat_actions(orvo_actions::ActionRegistry& registry);

} // namespace chat
