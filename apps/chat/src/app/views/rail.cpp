#include "app/views/rail.h"

#include "app/chat_app.h"
#include "app/views/frame.h"
#include "ui/paint/surface.h"

#include <algorithm>

namespace chat::views {

using orvo_ui::Rect;

Rect inbox_badge_rect(Rect const& button)
{
    return Rect::from_edges(button.right() - 16, button.top() - 4, button.right() + 5, button.top() + 17);
}

namespace {

constexpr double button_size = 48;
constexpr double button_gap = 8;

void draw_inbox_button(ChatApp& app, orvo_ui::Painter& painter, Rect const& button)
{
    auto const& theme = painter.theme();
    bool lifted = hovered(app, button);
    if (app.inbox_open)
        painter.fill_rounded(button, 16, theme.accent);
    else
        painter.disc(button.center(), 24, lifted ? theme.lift(1.6) : theme.card);
    auto glyph = app.inbox_open ? theme.on_accent : theme.text;
    painter.text_centered("✉", button, {20, orvo_ui::FontWeight::Regular, glyph});

    if (auto total = total_unread(app.model); total > 0) {
        Rect pill = inbox_badge_rect(button);
        painter.fill_rounded(pill, 10.5, theme.danger);
        painter.text_centered(badge_text(total), pill, {9, orvo_ui::FontWeight::Bold, orvo_ui::Color::white()});
    }
    push_region(app, button, control::Inbox {});
    push_tooltip(app, button, control_label(control::Inbox {}, app));
}

void draw_workspace_button(ChatApp& app, orvo_ui::Painter& painter, Rect const& column, Rect const& button,
                           Workspace const* workspace)
{
    auto const& theme = painter.theme();
    bool const current = workspace->id == app.rail_workspace;
    orvo_ui::Color glyph = theme.text;
    if (app.inbox_open || !current) {
        painter.disc(button.center(), 24, hovered(app, button) ? theme.lift(1.6) : theme.card);
    } else {
        auto fill = theme.user(static_cast<std::size_t>(workspace->color_index % 8 + 8) % 8);
        painter.fill_rounded(button, 16, fill);
        painter.fill_rounded({column.left() + 3, button.top() + 8, 4, button_size - 16}, 2, theme.accent);
        glyph = orvo_ui::contrast_ratio(orvo_ui::Color::white(), fill) >= 3.0 ? orvo_ui::Color::white()
                                                                              : orvo_ui::Color::rgb(0x111318);
    }
    painter.text_centered(workspace->glyph, button, {17, orvo_ui::FontWeight::Semibold, glyph});
    ChatControl control = control::CurrentContext {};
    if (!current) control = control::SwitchWorkspace {workspace->id};
    push_tooltip(app, button, current ? control_label(control, app) : workspace->name);
    push_region(app, button, std::move(control));
}

void draw_create_button(ChatApp& app, orvo_ui::Painter& painter, Rect const& button)
{
    auto const& theme = painter.theme();
    bool const naming = app.rename_target && app.rename_target->kind == RenameTarget::Kind::NewWorkspace;
    painter.disc(button.center(), 24, naming ? theme.accent : hovered(app, button) ? theme.lift(1.6) : theme.card);
    painter.text_centered("+", button, {22, orvo_ui::FontWeight::Regular, naming ? theme.on_accent : theme.online});
    push_region(app, button, control::CreateWorkspace {});
    push_tooltip(app, button, control_label(control::CreateWorkspace {}, app));
}

} // namespace

void draw_rail(ChatApp& app, orvo_ui::Painter& painter, Rect const& column)
{
    auto const& theme = painter.theme();
    painter.fill_rect(column, theme.rail);
    double top = app.window_bounds.top();
    double x = column.left() + (column.width - button_size) / 2;

    Rect inbox {x, top + 16, button_size, button_size};
    draw_inbox_button(app, painter, inbox);

    orvo_ui::surface::separator(painter, column.left() + 18, column.right() - 18, inbox.top() - 7 + 66);

    // Every workspace by its order, then the button that makes another; the
    // rail does not scroll, so workspaces that would push that button past
    // the bottom are left out (the inbox still reaches their channels).
    double y = top + 82;
    double const last_top = column.bottom() - 8 - 2 * button_size - button_gap;
    for (auto const* workspace : rail_workspaces(app.model)) {
        if (y > last_top) break;
        draw_workspace_button(app, painter, column, {x, y, button_size, button_size}, workspace);
        y += button_size + button_gap;
    }
    draw_create_button(app, painter, {x, y, button_size, button_size});
}

std::vector<Workspace const*> rail_workspaces(Model const& model)
{
    std::vector<Workspace const*> listed;
    for (auto const& ws : model.workspaces) listed.push_back(&ws);
    std::stable_sort(listed.begin(), listed.end(), [](Workspace const* a, Workspace const* b) {
        return a->order != b->order ? a->order < b->order : a->id < b->id;
    });
    return listed;
}

} // namespace chat::views
