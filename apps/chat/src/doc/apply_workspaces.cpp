#include "doc/apply_members.h"
#include "doc/create.h"
#include "doc/read.h"
#include "doc/refusals.h"
#include "doc/write.h"

#include <glib.h>

namespace chat::doc::members {

namespace {

// Nothing but white space (of any script) names nothing.
bool is_blank(std::string_view text)
{
    char const* at = text.data();
    char const* const end = text.data() + text.size();
    while (at < end) {
        gunichar const c = g_utf8_get_char_validated(at, end - at);
        if (c == gunichar(-1) || c == gunichar(-2))
            return false;
        if (!g_unichar_isspace(c))
            return false;
        at = g_utf8_next_char(at);
    }
    return true;
}

std::optional<crdt::ObjId> workspace_record(crdt::Document const& doc, std::string_view id)
{
    auto const table = read_map(doc, crdt::Document::root(), "workspaces");
    if (!table)
        return std::nullopt;
    return read_map(doc, *table, id);
}

} // namespace

base::Result<void> apply(crdt::Document& doc, action::CreateWorkspace const& create)
{
    if (create.id.empty())
        return base::error(std::string(missing_id));
    if (is_blank(create.name))
        return base::error(std::string(blank_name));
    // Taking an id in use would hand someone else's workspace a new name.
    if (workspace_record(doc, create.id))
        return base::error(std::string(id_in_use));
    create_workspace(doc, create.id, {create.name, create.glyph, create.color_idx, create.order});
    return {};
}

base::Result<void> apply(crdt::Document& doc, action::RenameWorkspace const& rename)
{
    if (is_blank(rename.name))
        return base::error(std::string(blank_name));
    auto const record = workspace_record(doc, rename.id);
    if (record && read_string(doc, *record, "name").value_or("") != rename.name)
        put_string(doc, *record, "name", rename.name);
    return {};
}

} // namespace chat::doc::members
