/*
 * Draws the local profile card as a popup above the sidebar footer stored in app.profile.footer.
 * It holds a title, the display-name input from app.profile.name_input, and four status rows.
 * profile_card_rect places the card. draw_profile_card records a window-wide Dismiss region first,
 * then regions for the name field and for each status row.
 */
#include "app/views/profile_card.h"

#include "app/chat_app.h"
#include "app/views/frame.h"
#include "app/views/people.h"
#include "app/views/popup_surface.h"
#include "app/views/text_styles.h"
#include "ui/paint/surface.h"

#include <algorithm>

namespace chat::views {

using orvo_ui::FontWeight;
using orvo_ui::Rect;

namespace {

constexpr double inset = 14;
constexpr double status_row = 34;
// 104 for the title and name field, plus four 34-high status rows, plus 10, gives 250.
constexpr double card_height = 104 + 4 * status_row + 10;

} // namespace

Rect profile_card_rect(Rect const& footer, Rect const& window)
{
    double const left = clamp_popup_edge(footer.left() + 8, profile_card_width, window.left(), window.right());
    // The card's bottom sits 8 above the footer's top; left and top are each passed through
    // clamp_popup_edge with the window's bounds.
    double const top = clamp_popup_edge(footer.top() - 8 - card_height, card_height, window.top(), window.bottom());
    return {left, top, profile_card_width, card_height};
}

void draw_profile_card(ChatApp& app, orvo_ui::Painter& painter)
{
    if (!app.profile.open) return;
    push_region(app, app.window_bounds, control::Dismiss {});
    auto const& theme = painter.theme();
    Rect card = profile_card_rect(app.profile.footer, app.window_bounds);
    draw_popup_surface(painter, card);
    double const left = card.left() + inset, width = card.width - 2 * inset;

    painter.text("Profile", {left, card.top() + 12}, row_text(13, FontWeight::Semibold, theme.text));
    painter.text("Display name", {left, card.top() + 38}, row_text(11, FontWeight::Semibold, theme.muted_text));
    Rect field {left, card.top() + 56, width, 32};
    painter.fill_rounded(field, 8, theme.card);
    painter.stroke_rounded(field, 8, 1, theme.accent);
    // The placeholder is set again on every draw, before the input paints itself into the field
    // inset by 4.
    app.profile.name_input.set_placeholder("Your name");
    app.profile.name_input.draw(painter, field.inset(4));
    push_region(app, field, control::FocusProfileName {});

    painter.text("Status", {left, card.top() + 96}, row_text(11, FontWeight::Semibold, theme.muted_text));
    double y = card.top() + 112;
    for (int index = 0; index < 4; ++index) {
        auto const presence = presence_at(index);
        Rect row {card.left() + 6, y, card.width - 12, status_row - 2};
        // The row matching app.profile.status is filled and ticked. ProfileStatus carries the row
        // index, and presence_at maps that index to the presence shown.
        bool const chosen = app.profile.status == presence;
        if (chosen) painter.fill_rounded(row, 8, theme.accent_lift(1.0));
        else if (hovered(app, row)) painter.fill_rounded(row, 8, theme.lift(1.0));
        painter.disc({row.left() + 16, row.center().y}, 5, orvo_ui::widget::avatar::presence_color(theme, avatar_presence(presence)));
        auto label = row_text(13, chosen ? FontWeight::Semibold : FontWeight::Regular, theme.text);
        double h = painter.measure(presence_label(presence), label).height;
        painter.text(presence_label(presence), {row.left() + 32, row.center().y - h / 2}, label);
        if (chosen) painter.text("✓", {row.right() - 24, row.center().y - h / 2}, label);
        push_region(app, row, control::ProfileStatus {index});
        y += status_row;
    }
}

} // namespace chat::views
