// Making and renaming workspaces from the rail, and the header's people button.

#include "input_fixture.h"

#include "app/views/frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace chat;
using namespace chat::testing;
using orvo_ui::Key;

namespace {

std::vector<std::string> channel_names_in(Model const& model, std::string_view workspace, std::string_view category)
{
    std::vector<std::string> names;
    for (auto const& channel : model.channels)
        if (channel.workspace == workspace && channel.category == category) names.push_back(channel.name);
    return names;
}

// Lets the side panels finish sliding: while one slides shut, its backdrop still takes clicks.
void settle(Driven& d)
{
    for (int frame = 0; frame < 200 && (frame == 0 || d.app->flaps_animating); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        d.redraw();
    }
}

} // namespace

TEST(WorkspaceLife, ThePlusAsksForANameThenMakesAndOpensAStarterShapedWorkspace)
{
    Driven d("");
    auto const before = d.app->model.workspaces.size();
    d.click("chat.create-workspace");
    ASSERT_TRUE(d.app->rename_target);
    EXPECT_EQ(d.app->rename_target->kind, RenameTarget::Kind::NewWorkspace);
    EXPECT_TRUE(d.has("chat.rename")) << "the name is asked in an inline field";

    d.key(Key::Enter);
    EXPECT_TRUE(d.app->rename_target) << "no name, no workspace: the field stays";
    EXPECT_EQ(d.app->model.workspaces.size(), before);

    d.type("  Studio ");
    d.key(Key::Enter);
    EXPECT_FALSE(d.app->rename_target);
    ASSERT_EQ(d.app->model.workspaces.size(), before + 1);
    auto const* made = d.app->model.workspace(d.app->current_workspace);
    ASSERT_TRUE(made);
    auto const made_id = made->id; // the model is read again on every refresh
    EXPECT_TRUE(made->id.starts_with("ws_") && made->id.size() == 35) << made->id;
    EXPECT_EQ(made->name, "Studio");
    EXPECT_EQ(made->glyph, "SO");
    EXPECT_EQ(d.app->rail_workspace, made->id);

    std::vector<Category const*> categories;
    for (auto const& category : d.app->model.categories)
        if (category.workspace == made->id) categories.push_back(&category);
    ASSERT_EQ(categories.size(), 2u);
    std::sort(categories.begin(), categories.end(), [](auto* a, auto* b) { return a->order < b->order; });
    EXPECT_EQ(categories[0]->name, "Channels");
    EXPECT_EQ(categories[1]->name, "Voice");
    EXPECT_EQ(channel_names_in(d.app->model, made->id, categories[0]->id), std::vector<std::string> {"general"});
    EXPECT_EQ(channel_names_in(d.app->model, made->id, categories[1]->id), std::vector<std::string> {"Lounge"});
    auto const* open = d.app->model.channel(d.app->current_channel);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->name, "general");
    EXPECT_EQ(open->workspace, made->id);

    // Every workspace stays on the rail; the one left behind is a click away.
    EXPECT_TRUE(d.has("chat.workspace:ws_acme"));
    d.click("chat.workspace:ws_acme");
    EXPECT_EQ(d.app->current_workspace, "ws_acme");
    EXPECT_EQ(d.app->rail_workspace, "ws_acme");
    EXPECT_EQ(d.app->model.channel(d.app->current_channel)->workspace, "ws_acme");
    EXPECT_TRUE(d.has("chat.workspace:" + made_id));
}

TEST(WorkspaceLife, EscapeAbandonsANewWorkspace)
{
    Driven d("");
    auto const before = d.app->model.workspaces.size();
    d.click("chat.create-workspace");
    d.type("Draft");
    d.key(Key::Escape);
    EXPECT_FALSE(d.app->rename_target);
    EXPECT_EQ(d.app->model.workspaces.size(), before);
}

TEST(WorkspaceLife, TheWorkspaceMenuRenamesTheCurrentWorkspace)
{
    Driven d("");
    d.app->interactive = true;
    d.app->open_context_menu(control::CurrentContext {}, {40, 100});
    auto labels = d.menu_labels();
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Rename workspace"), labels.end());
    d.app->context_menu.reset();
    d.app->carry_out_menu_item(d.doc(), MenuTargetKind::Workspace, "ws_acme", 17);
    d.redraw();
    ASSERT_TRUE(d.app->rename_target);
    EXPECT_EQ(d.app->rename_input.text(), "Acme Design");
    d.app->rename_input.set_text("Acme Studio");
    d.key(Key::Enter);
    EXPECT_EQ(d.app->model.workspace("ws_acme")->name, "Acme Studio");
}

TEST(WorkspaceLife, ThePeopleButtonShowsAndHidesThePanelAtEveryWidth)
{
    for (std::uint32_t width : {1280u, 900u, 700u}) {
        SCOPED_TRACE(width);
        Driven d("people", width, 800);
        ASSERT_TRUE(views::people_panel_shown(*d.app));
        EXPECT_TRUE(d.has("chat.toggle-details"));
        // Closed with its own "✕", the header button brings it back, and hides it again.
        d.click("chat.toggle-details");
        EXPECT_FALSE(views::people_panel_shown(*d.app));
        settle(d);
        d.click("chat.toggle-people");
        EXPECT_TRUE(views::people_panel_shown(*d.app));
        EXPECT_TRUE(d.has("chat.toggle-details"));
        if (d.app->compact) continue; // over the conversation, the panel covers the button: "✕" or a click beside it closes it
        settle(d);
        d.click("chat.toggle-people");
        EXPECT_FALSE(views::people_panel_shown(*d.app));
    }
}

TEST(WorkspaceLife, ThePeopleButtonReplacesAnOpenThread)
{
    Driven d("");
    d.app->open_thread = "m_concept";
    d.redraw();
    d.click("chat.toggle-people");
    EXPECT_FALSE(d.app->open_thread);
    EXPECT_TRUE(views::people_panel_shown(*d.app));
}
