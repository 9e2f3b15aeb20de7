// Suggesting people for the "@" word at the focused composer's caret, and putting the chosen name in.

#include "app/chat_app.h"

#include "doc/drafts.h"

namespace chat {

void ChatApp::update_mention_suggestions()
{
    auto& list = mention_suggestions;
    auto const& input = thread_composer_active() ? thread_composer : composer;
    auto query = input.focused() ? mention_query(input.text(), input.caret()) : std::nullopt;
    if (!query) list.dismissed_at.reset();
    if (!query || list.dismissed_at == query->at) {
        if (list.query) needs_redraw = true;
        list.query.reset();
        list.matches.clear();
        list.selected = 0;
        return;
    }
    if (list.query == query) return;
    list.matches = mention_matches(query->typed, model.workspace_people, model.people);
    list.selected = 0;
    list.query = std::move(query);
    needs_redraw = true;
}

void ChatApp::choose_mention(crdt::Document&, std::size_t index)
{
    auto& list = mention_suggestions;
    if (!list.open() || index >= list.matches.size()) return;
    auto& input = thread_composer_active() ? thread_composer : composer;
    auto const inserted = insert_mention(input.text(), *list.query, input.caret(), list.matches[index].name);
    input.set_text(inserted.text);
    input.set_caret(inserted.caret);
    // The mention itself is found again in the text when it is sent.
    if (!m_composer_draft_key.empty() && &input == &composer)
        doc::set_draft(private_doc.document(), m_composer_draft_key, composer.text());
    if (!m_thread_draft_key.empty() && &input == &thread_composer)
        doc::set_draft(private_doc.document(), m_thread_draft_key, thread_composer.text());
    list.query.reset();
    list.matches.clear();
    list.selected = 0;
    needs_redraw = true;
}

} // namespace chat
