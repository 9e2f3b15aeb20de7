/*
 * Turns a person id into how the timeline shows them: name, palette index, colours and avatar.
 * Lookups search workspace_people, then people, then the local identity. For colour, the last
 * fallback is a pick derived from the id itself.
 */
#include "app/views/timeline_people.h"

#include "app/chat_app.h"
#include "ui/paint/user_color.h"

#include <algorithm>

namespace chat::views {

namespace {

// The first match wins, with workspace_people searched before people; null when neither list holds
// the id.
Person const* find_person(ChatApp const& app, std::string_view id)
{
    for (auto const* list : {&app.model.workspace_people, &app.model.people}) {
        auto it = std::find_if(list->begin(), list->end(), [&](Person const& p) { return p.id == id; });
        if (it != list->end()) return &*it;
    }
    return nullptr;
}

} // namespace

std::string author_name(ChatApp const& app, std::string_view person)
{
    // Known means either list, the local identity or presence_names holds the id. Anyone else is
    // shown as "?".
    bool known = find_person(app, person) || app.local_identity.is_local(person) ||
                 app.local_identity.presence_names.contains(person);
    if (!known) return "?";
    return display_name(app.local_identity, app.model.workspace_people, person);
}

std::size_t person_color_index(ChatApp const& app, std::string_view person)
{
    // Wraps any index, negative ones included, into 0..7: −3 gives (−3 % 8 + 8) % 8 = 5.
    auto palette = [](std::int64_t index) { return static_cast<std::size_t>((index % 8 + 8) % 8); };
    if (auto const* known = find_person(app, person)) return palette(known->color_index);
    if (app.local_identity.is_local(person)) return palette(app.local_identity.color_index);
    return orvo_ui::presence::user_color_index(person);
}

orvo_ui::Color person_fill(ChatApp const& app, orvo_ui::Theme const& theme, std::string_view person)
{
    return theme.user(person_color_index(app, person));
}

orvo_ui::Color readable_person_color(ChatApp const& app, orvo_ui::Theme const& theme, std::string_view person,
                                     orvo_ui::Color const& surface, double minimum)
{
    return orvo_ui::adjust_for_contrast(person_fill(app, theme, person), surface, minimum);
}

void draw_person_avatar(ChatApp const& app, orvo_ui::Painter& painter, std::string_view person,
                        orvo_ui::Point centre, double radius)
{
    std::string initials;
    if (auto const* known = find_person(app, person)) initials = known->initials;
    else if (app.local_identity.is_local(person)) initials = app.local_identity.initials;
    // Empty initials from both sources fall back to initials made from the author name, which may
    // be "?".
    if (initials.empty()) initials = initials_for(author_name(app, person));
    auto fill = person_fill(app, painter.theme(), person);
    painter.disc(centre, radius, fill);
    orvo_ui::TextStyle style;
    // Initials are 0.72 of the radius but at least 8: radius 20 gives 14.4.
    style.size = std::max(radius * 0.72, 8.0);
    style.weight = orvo_ui::FontWeight::Semibold;
    // Fills with luminance above 0.45 get dark initials, and darker fills get white ones.
    style.color = orvo_ui::relative_luminance(fill) > 0.45 ? orvo_ui::Color::rgb(0x15171C) : orvo_ui::Color::white();
    painter.text_centered(initials, {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, style);
}

} // namespace chat::views
