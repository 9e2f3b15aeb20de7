/*
 * Builds and draws the people panel. people_rows pairs each workspace person with the first voice
 * channel that lists them, then sorts the rows. draw_people_panel paints the heading from those
 * rows, then 46-high rows under a clip that starts 60 below the top, stopping at the panel's
 * bottom. presence_label, avatar_presence and person_row_name turn a person into the strings and
 * widget state each row shows.
 */
#include "app/views/people.h"
#include "app/views/text_styles.h"

#include "app/chat_app.h"
#include "app/views/timeline_people.h"
#include "app/views/frame.h"
#include "app/views/sidebar.h"
#include "ui/paint/surface.h"
#include "ui/widget/avatar.h"

#include <algorithm>

namespace chat::views {

using orvo_ui::FontWeight;
using orvo_ui::Rect;
using orvo_ui::TextStyle;

std::string_view presence_label(Presence presence)
{
    switch (presence) {
    case Presence::Online: return "Online";
    case Presence::Idle: return "Idle";
    case Presence::DoNotDisturb: return "Do not disturb";
    case Presence::Offline: return "Offline";
    }
    // Reached only for a value outside the four cases, which is then shown as offline.
    return "Offline";
}

orvo_ui::widget::avatar::Presence avatar_presence(Presence p)
{
    using P = orvo_ui::widget::avatar::Presence;
    switch (p) {
    case Presence::Online: return P::Online;
    case Presence::Idle: return P::Idle;
    case Presence::DoNotDisturb: return P::DoNotDisturb;
    case Presence::Offline: return P::Offline;
    }
    return P::Offline;
}


std::string person_row_name(ChatApp const& app, Person const& person)
{
    auto name = display_name(app.local_identity, app.model.workspace_people, person.id);
    // The local check comes first, so a local person who is also an agent still reads "(you)".
    if (app.local_identity.is_local(person.id)) return name + " (you)";
    if (person.is_agent) return name + " (agent)";
    return name;
}

std::vector<PersonRow> people_rows(ChatApp const& app)
{
    std::vector<PersonRow> rows;
    for (auto const& person : app.model.workspace_people) {
        // Each row points into app.model.workspace_people, so the returned rows are usable only
        // while that vector is unchanged.
        PersonRow row {&person, std::nullopt};
        for (auto const& entry : app.model.voice_participants)
            for (auto const& participant : entry.participants)
                if (!row.voice_channel && participant.user == person.id) row.voice_channel = entry.channel;
        rows.push_back(std::move(row));
    }
    auto key = [&](PersonRow const& r) {
        // Tuples compare in order: false sorts before true, so people in voice come first, then by
        // the presence enum's integer value, then by display name. The key, name included, is
        // rebuilt on every comparison.
        return std::tuple(!r.voice_channel.has_value(), static_cast<int>(r.person->presence),
                          display_name(app.local_identity, app.model.workspace_people, r.person->id));
    };
    // stable_sort keeps workspace order among rows whose keys are equal.
    std::stable_sort(rows.begin(), rows.end(), [&](PersonRow const& a, PersonRow const& b) { return key(a) < key(b); });
    return rows;
}

namespace {


void draw_panel_heading(ChatApp& app, orvo_ui::Painter& painter, Rect const& panel, std::vector<PersonRow> const& rows)
{
    auto const& theme = painter.theme();
    // Any agent among the rows switches both the heading and the noun in the count line.
    bool any_agent = std::any_of(rows.begin(), rows.end(), [](PersonRow const& r) { return r.person->is_agent; });
    painter.text(any_agent ? "Collaborators" : "People", {panel.left() + 16, panel.top() + 12},
                 row_text(15, FontWeight::Semibold, theme.text));
    auto const* ws = app.model.workspace(app.current_workspace);
    auto count = std::to_string(rows.size()) + " " + people_noun(rows.size(), any_agent) + " · " + (ws ? ws->name : "");
    painter.text(count, {panel.left() + 16, panel.top() + 31},
                 row_text(11.5, FontWeight::Regular, theme.muted_text, panel.width - 70));
    Rect close {panel.right() - 40, panel.top() + 12, 28, 28};
    painter.fill_rounded(close, 8, hovered(app, close) ? theme.lift(1.6) : theme.lift(0.6));
    painter.text_centered("✕", close, row_text(13, FontWeight::Regular, theme.muted_text));
    push_region(app, close, control::ToggleRightFlap {});
    push_tooltip(app, close, control_label(control::ToggleRightFlap {}, app));
}

void draw_person_row(ChatApp& app, orvo_ui::Painter& painter, PersonRow const& row, Rect const& r)
{
    auto const& theme = painter.theme();
    auto const& person = *row.person;
    Rect lifted = Rect::from_edges(r.left() + 8, r.top(), r.right() - 8, r.bottom());
    if (hovered(app, lifted)) painter.fill_rounded(lifted, 10, theme.lift(0.55));
    orvo_ui::widget::avatar::Avatar avatar {person.initials, person_color_index(app, person.id),
                                            avatar_presence(person.presence), theme.panel};
    avatar.draw(painter, {r.left() + 32, r.top() + 23}, 16);
    double text_width = r.right() - 14 - (r.left() + 60);
    auto name = person_row_name(app, person);
    auto name_style = row_text(14, FontWeight::Semibold, theme.text, text_width);
    double name_height = painter.measure(name, name_style).height;
    double second_height = painter.text_renderer().line_height(11.5);
    // The name and second line are stacked and centred together on r.top() + 23, the avatar's
    // centre. The second line's height is the renderer's line height at size 11.5.
    double y = r.top() + 23 - (name_height + second_height) / 2;
    painter.text(name, {r.left() + 60, y}, name_style);
    if (row.voice_channel) {
        auto const* channel = app.model.channel(*row.voice_channel);
        // If the channel id no longer resolves, the raw id is shown in place of a name.
        auto line = "🔊 In voice · " + (channel ? channel->name : *row.voice_channel);
        painter.text(line, {r.left() + 60, y + name_height}, row_text(11.5, FontWeight::Regular, theme.accent, text_width));
    } else {
        painter.text(presence_label(person.presence), {r.left() + 60, y + name_height},
                     row_text(11.5, FontWeight::Regular, theme.muted_text, text_width));
    }
}

} // namespace

void draw_people_panel(ChatApp& app, orvo_ui::Painter& painter, Rect const& panel)
{
    painter.fill_rect(panel, painter.theme().panel);
    orvo_ui::chrome::shell::panel_border(painter, panel, orvo_ui::chrome::shell::Edge::Left);
    auto rows = people_rows(app);
    draw_panel_heading(app, painter, panel, rows);
    // Rows are drawn inside this clip, which starts below the 60-high heading.
    auto clip = painter.clip(Rect::from_edges(panel.left(), panel.top() + 60, panel.right(), panel.bottom()));
    double y = panel.top() + 60;
    for (auto const& row : rows) {
        if (y >= panel.bottom()) break;
        draw_person_row(app, painter, row, {panel.left(), y, panel.width, 46});
        y += 46;
    }
}

} // namespace chat::views
