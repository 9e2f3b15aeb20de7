// Workspaces: creation with every field, renaming, and what both refuse.

#include "doc/apply.h"
#include "doc/read.h"
#include "doc/refusals.h"
#include "doc_fixture.h"

#include <gtest/gtest.h>

namespace chat::doc {
namespace {

using namespace test;

TEST(CreateWorkspace, WritesEveryFieldAndRenamesInPlace)
{
    crdt::Document doc;
    must_apply(doc, action::CreateWorkspace{"ws_new", "Studio", "ST", 5, 2});
    auto const record = path(doc, {"workspaces", "ws_new"});
    EXPECT_EQ(read_string(doc, record, "name"), "Studio");
    EXPECT_EQ(read_string(doc, record, "glyph"), "ST");
    EXPECT_EQ(read_integer(doc, record, "color_idx"), 5);
    EXPECT_EQ(read_integer(doc, record, "order"), 2);

    must_apply(doc, action::RenameWorkspace{"ws_new", "Atelier"});
    EXPECT_EQ(read_string(doc, record, "name"), "Atelier");
    EXPECT_EQ(read_string(doc, record, "glyph"), "ST");
    // The same name again, or a workspace that is not there, writes nothing.
    auto const heads = doc.heads();
    must_apply(doc, action::RenameWorkspace{"ws_new", "Atelier"});
    must_apply(doc, action::RenameWorkspace{"ws_gone", "Atelier"});
    EXPECT_EQ(doc.heads(), heads);
}

TEST(CreateWorkspace, RefusesBlankNamesAndIdsInUseWithoutWriting)
{
    crdt::Document doc;
    must_apply(doc, action::CreateWorkspace{"ws_taken", "Taken", "TA", 0, 0});
    struct Row {
        char const* name;
        ChatAction action;
        std::string_view reason;
    };
    Row const rows[] = {
        {"empty name", action::CreateWorkspace{"ws_a", "", "A", 0, 1}, blank_name},
        {"white space of several scripts", action::CreateWorkspace{"ws_a", " \t\u3000\u00a0", "A", 0, 1}, blank_name},
        {"id in use", action::CreateWorkspace{"ws_taken", "Mine", "MI", 1, 1}, id_in_use},
        {"no id", action::CreateWorkspace{"", "Mine", "MI", 1, 1}, missing_id},
        {"rename to blank", action::RenameWorkspace{"ws_taken", "  "}, blank_name},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const heads = doc.heads();
        auto const applied = apply_chat_action(doc, row.action, me);
        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.error(), row.reason);
        EXPECT_EQ(doc.heads(), heads);
    }
    EXPECT_EQ(read_string(doc, path(doc, {"workspaces", "ws_taken"}), "name"), "Taken");
    // A name with letters around its spaces is a name.
    must_apply(doc, action::CreateWorkspace{"ws_b", " Side project ", "SP", 2, 1});
}

} // namespace
} // namespace chat::doc
