/*
 * Draws the open mention suggestions as a panel standing 6 above the composer's top edge. It is at
 * most 320 wide, with one 36-high row per match and 8 of padding above and below. The selected
 * match gets the accent fill; otherwise a hovered row is lifted. Each row shows an avatar, the
 * name and, for agents, an "Agent" tag, and records a MentionPick region with the person's id and
 * name.
 */
#include "app/views/mention_list.h"

#include "app/chat_app.h"
#include "app/views/text_styles.h"
#include "app/views/timeline_people.h"
#include "ui/paint/surface.h"

#include <algorithm>

namespace chat::views {

void draw_mention_list(ChatApp& app, orvo_ui::Painter& painter, orvo_ui::Rect const& composer)
{
    auto const& list = app.mention_suggestions;
    if (!list.open() || composer.empty()) return;
    auto const& theme = painter.theme();
    double const row_height = 36;
    double const width = std::min(320.0, composer.width);
    // Three matches give 8 + 108 + 8 = 124, so the panel's top sits 130 above the composer.
    double const height = 8 + row_height * double(list.matches.size()) + 8;
    orvo_ui::Rect panel {composer.left(), composer.top() - 6 - height, width, height};
    orvo_ui::surface::shadow(painter, panel, 12, {.blur = 16, .offset_y = 4});
    painter.fill_rounded(panel, 12, theme.panel);
    orvo_ui::surface::edge_outline(painter, panel, 12);
    double y = panel.top() + 8;
    for (std::size_t i = 0; i < list.matches.size(); ++i) {
        auto const& match = list.matches[i];
        orvo_ui::Rect row {panel.left() + 6, y, panel.width - 12, row_height};
        if (i == list.selected) painter.fill_rounded(row, 8, theme.accent.with_alpha(0.22));
        else if (hovered(app, row)) painter.fill_rounded(row, 8, theme.lift(1.0));
        draw_person_avatar(app, painter, match.id, {row.left() + 18, row.center().y}, 12);
        auto name_style = row_text(14, orvo_ui::FontWeight::Semibold, theme.text, row.width - 110);
        auto name_size = painter.measure(match.name, name_style);
        painter.text(match.name, {row.left() + 38, row.center().y - name_size.height / 2}, name_style);
        if (match.is_agent) {
            auto tag_style = wrapped_text(11, theme.muted_text);
            auto tag_size = painter.measure("Agent", tag_style);
            // The tag starts 8 past the measured name, so its place follows the name's drawn
            // width.
            orvo_ui::Rect tag {row.left() + 38 + name_size.width + 8, row.center().y - tag_size.height / 2 - 2,
                               tag_size.width + 12, tag_size.height + 4};
            painter.fill_rounded(tag, tag.height / 2, theme.card);
            painter.text_centered("Agent", tag, tag_style);
        }
        push_region(app, row, control::MentionPick {match.id, match.name});
        y += row_height;
    }
}

} // namespace chat::views
