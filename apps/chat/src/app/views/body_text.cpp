#include "app/views/body_text.h"

#include "doc/validate_send.h"

namespace chat::views {

namespace {

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset where character number `count` starts, or the text's size.
std::size_t offset_of_character(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (continues_character(text[i])) continue;
        if (seen++ == count) return i;
    }
    return text.size();
}

std::size_t character_start_at_or_before(std::string_view text, std::size_t offset)
{
    if (offset >= text.size()) return text.size();
    while (offset > 0 && continues_character(text[offset])) --offset;
    return offset;
}

} // namespace

ShownBody shown_body(std::string_view body, bool expanded)
{
    std::size_t preview_end = offset_of_character(body, preview_characters);
    if (preview_end == body.size()) return {body, false, false};
    if (!expanded) return {body.substr(0, preview_end), true, false};
    std::size_t end = character_start_at_or_before(body, doc::max_message_text_bytes);
    return {body.substr(0, end), true, end < body.size()};
}

void ExpandedBodies::toggle(std::string const& id)
{
    if (!m_ids.erase(id)) m_ids.insert(id);
    ++m_revision;
}

} // namespace chat::views
