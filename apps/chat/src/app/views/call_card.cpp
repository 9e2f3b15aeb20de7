// The floating call card: its participant list transition, its geometry and
// its painting, in the window or on the desktop surface.

#include "app/views/call_stage.h"

#include "app/chat_app.h"
#include "app/views/call_card_layout.h"
#include "app/views/call_pieces.h"
#include "app/views/call_tiles.h"
#include "app/views/frame.h"
#include "app/views/text_styles.h"
#include "ui/paint/surface.h"
#include "ui/widget/avatar.h"

#include <fmt/format.h>

#include <algorithm>

namespace chat::views {

using orvo_ui::Painter;
using orvo_ui::Rect;

namespace {

std::size_t tile_count(ChatApp const& app)
{
    return call_tiles(app.call.local_call, app.local_identity.id, app.call_overlay.participants).size();
}

bool list_allowed(ChatApp const& app)
{
    return app.call.local_call.participants_open && tile_count(app) < card_list_tile_limit;
}

// Maps the outer rectangle onto the painted one, so the whole card scales during a hand-off.
class PresentationTransform {
public:
    PresentationTransform(Painter& painter, Rect from, Rect to) : m_cr(painter.cairo())
    {
        cairo_save(m_cr);
        if (from.width <= 0 || from.height <= 0 || from == to) return;
        cairo_translate(m_cr, to.x, to.y);
        cairo_scale(m_cr, to.width / from.width, to.height / from.height);
        cairo_translate(m_cr, -from.x, -from.y);
    }
    ~PresentationTransform() { cairo_restore(m_cr); }
    PresentationTransform(PresentationTransform const&) = delete;
    PresentationTransform& operator=(PresentationTransform const&) = delete;

private:
    cairo_t* m_cr;
};

void draw_title_row(ChatApp const& app, Painter& painter, Rect outer)
{
    auto const& theme = painter.theme();
    auto const* channel = app.model.channel(app.call.local_call.channel);
    std::string const title = channel ? channel->name : std::string("Call");
    // Up to the grip in the middle of the strip.
    auto style = ellipsized_text(13, theme.text, std::max(outer.width / 2 - 16 - 16, 1.0));
    style.weight = orvo_ui::FontWeight::Semibold;
    painter.text(title, {outer.left() + 16, outer.top() + 10}, style);
    painter.disc({outer.right() - 58, outer.top() + 17}, 3.5, theme.accent);
    auto const count = std::max<std::size_t>(app.call_overlay.participants.size(), 1);
    painter.text(fmt::format("{}", count), {outer.right() - 48, outer.top() + 10},
                 {11.5, orvo_ui::FontWeight::Regular, theme.muted_text});
}

void draw_video(ChatApp& app, Painter& painter, Rect video)
{
    auto const& theme = painter.theme();
    auto const& call = app.call.local_call;
    auto& self_view = app.call.video.self_view;
    if (self_view.has_picture()) {
        auto clip = painter.clip(video, 10);
        self_view.draw(painter, video);
    } else {
        paint_camera_off_cover(app, painter, video, 10);
    }
    if (call.muted)
        painter.stroke_rounded(video, 10, 1, theme.hairline_on(51));
    else
        painter.stroke_rounded(video, 10, 2.5, theme.accent);
    paint_caption_pill(painter, "You", call.muted, video);
    if (auto const& notice = app.call.media.call_notice)
        painter.text(*notice, {video.left() + 10, video.top() + 12},
                     ellipsized_text(10, theme.alert, std::max(video.width - 20, 1.0)));
}

void draw_summary(ChatApp& app, Painter& painter, Rect outer, double video_bottom)
{
    auto const& theme = painter.theme();
    std::string const summary = fmt::format("{} {} in call · {}", list_allowed(app) ? "▾" : "▸", tile_count(app),
                                            app.call_overlay.participants.size() > 3 ? "host relay" : "peer-to-peer");
    painter.text(summary, {outer.left() + 14, video_bottom + 13},
                 ellipsized_text(11, theme.muted_text, std::max(outer.width - 28, 1.0)));
    push_region(app, Rect::from_edges(outer.left() + 12, video_bottom + 8, outer.right() - 12, video_bottom + 30),
                control::CallParticipantsToggle {});
}

void draw_participant_list(ChatApp const& app, Painter& painter, Rect outer, double video_bottom)
{
    double const p = app.call_overlay.participants_progress;
    auto const tiles = call_tiles(app.call.local_call, app.local_identity.id, app.call_overlay.participants);
    if (!(p > 0.001) || tiles.size() < 2) return;
    auto const& theme = painter.theme();
    auto clip = painter.clip(card_list_clip(outer, video_bottom));
    auto fade = painter.opacity(smoothstep(p));
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        auto const& tile = tiles[k];
        auto const& people = app.model.people;
        auto const person = std::find_if(people.begin(), people.end(), [&](Person const& x) { return x.id == tile.user; });
        if (person == people.end()) continue;
        auto const centre = card_list_cell(outer, video_bottom, k);
        if (tile.speaking) painter.ring(centre, 18, 2, theme.accent);
        orvo_ui::widget::avatar::Avatar {person->initials, std::size_t(std::max<std::int64_t>(person->color_index, 0)),
                                         std::nullopt, theme.panel}
            .draw(painter, centre, 15);
        orvo_ui::Point const badge {centre.x + 10.8, centre.y + 10.8};
        if (tile.muted)
            painter.disc(badge, 6.5, theme.alert);
        else if (tile.audio_only)
            painter.disc(badge, 6.5, theme.muted_text);
    }
}

void draw_buttons(ChatApp& app, Painter& painter, Rect outer)
{
    auto const& call = app.call.local_call;
    std::vector<CallButton> buttons {
        {control::CallMute {}, call.muted ? "Unmute" : "Mute", call.muted ? "🔇" : "🎤", call.muted, true},
        {control::CallDeafen {}, call.deafened ? "Undeafen" : "Deafen", call.deafened ? "🔕" : "🎧", call.deafened, true},
        {control::CallExpand {}, "Expand", "⤢", false, true},
        {control::CallLeave {}, "Leave", "✕", false, true},
    };
    if (outer.width < card_expand_min_width) buttons.erase(buttons.begin() + 2);
    auto const rects = card_button_rects(outer, buttons.size(), painter.theme().metrics.gap);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (rects[i].width < card_label_min_width) buttons[i].label.clear();
        paint_call_button(app, painter, rects[i], buttons[i]);
    }
}

} // namespace

void step_participants_reveal(ChatApp& app, orvo_ui::Theme const& theme, std::chrono::steady_clock::time_point now)
{
    auto& o = app.call_overlay;
    auto& call = app.call.local_call;
    if (call.active) {
        bool const target = list_allowed(app);
        if (o.reveal_pinned) {
            o.participants_progress = *o.reveal_pinned;
            o.participants_animating = false;
        } else {
            if (!o.reveal_initialised) {
                o.participants_reveal.jump_to(target ? 1.0 : 0.0);
                o.reveal_initialised = true;
                o.reveal_target = target;
            } else if (target != o.reveal_target) {
                auto const ms = std::chrono::milliseconds(std::int64_t(theme.motion_ms()));
                o.participants_reveal.set_target(target ? 1.0 : 0.0, now, ms, theme.motion.easing);
                o.reveal_target = target;
            }
            o.participants_progress = float(o.participants_reveal.value(now));
            o.participants_animating = o.participants_reveal.is_animating(now);
        }
    } else if (!o.reveal_pinned) {
        o.reveal_initialised = false;
        o.participants_animating = false;
    }
    if (!call.expanded) call.placement.set_attached_chrome(card_chrome(o.participants_progress));
}

Rect attach_area(ChatApp const& app)
{
    auto const& area = app.call_overlay.host_area;
    return area.width * area.height > 0 ? area : app.window_bounds;
}

Rect card_rect(ChatApp const& app)
{
    auto const& call = app.call.local_call;
    if (call.expanded) return app.call_overlay.stage_local_tile;
    return call.placement.rect(app.window_bounds, attach_area(app));
}

Rect card_outer_rect(ChatApp const& app) { return card_outer_rect(card_rect(app), app.call_overlay.participants_progress); }

bool card_drawn_in_window(ChatApp const& app)
{
    auto const& call = app.call.local_call;
    return call.active && !call.expanded && app.ui_scale <= 1.25f && !(call.placement.is_detached() && call.desktop_shown);
}

bool desktop_surface_exists(ChatApp const& app)
{
    auto const& call = app.call.local_call;
    return call.active && !call.expanded && call.placement.is_detached();
}

void draw_call_card(ChatApp& app, Painter& painter, CardCanvas canvas)
{
    auto const& theme = painter.theme();
    Rect const outer = card_outer_rect(app);
    Rect const shown = app.call.local_call.placement.presentation_transform(outer, theme.reduced_motion);
    Rect const video = card_rect(app);
    PresentationTransform transform(painter, outer, shown);

    // On the desktop the shadow fades out within the surface's 8 of margin (offset + 0.6 × blur).
    orvo_ui::surface::ShadowStyle const shadow =
        canvas == CardCanvas::Window ? orvo_ui::surface::ShadowStyle {22, 8, 1.0} : orvo_ui::surface::ShadowStyle {10, 2, 1.0};
    orvo_ui::surface::shadow(painter, outer, 14, shadow);
    orvo_ui::surface::soft_outline(painter, outer, 14);
    painter.fill_rounded(outer, 14, theme.panel);
    orvo_ui::surface::edge_outline(painter, outer, 14);

    Rect const strip {outer.x, outer.y, outer.width, 30};
    orvo_ui::surface::floating_drag_grip(painter, strip);
    push_region(app, strip, control::CallDragHandle {});

    draw_title_row(app, painter, outer);
    draw_video(app, painter, video);
    draw_summary(app, painter, outer, video.bottom());
    draw_participant_list(app, painter, outer, video.bottom());
    draw_buttons(app, painter, outer);
}

void draw_attached_call_card(ChatApp& app, Painter& painter)
{
    if (card_drawn_in_window(app)) draw_call_card(app, painter, CardCanvas::Window);
}

} // namespace chat::views
