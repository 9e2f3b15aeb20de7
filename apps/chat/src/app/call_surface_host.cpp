#include "app/call_surface_host.h"

#include "app/call_card_drag.h"
#include "app/chat_app.h"
#include "app/views/call_stage.h"

#include <spdlog/spdlog.h>

namespace chat {

namespace fs = orvo_ui::floating_surface;

namespace {

orvo_ui::Rect grown(orvo_ui::Rect r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

bool is_call_control(ChatControl const& control) { return control.index() >= 27 && control.index() <= 33; }

} // namespace

std::optional<std::string> call_surface_id(ChatApp const& app)
{
    if (!app.call.local_call.active) return std::nullopt;
    return "chat-call:" + app.call.local_call.channel;
}

std::optional<fs::FloatingSurfaceRequest> CallSurfaceHost::take_surface_request()
{
    return std::exchange(m_app.call_overlay.pending_surface_request, std::nullopt);
}

std::vector<fs::SurfaceEntry> CallSurfaceHost::floating_surfaces() const
{
    if (!views::desktop_surface_exists(m_app)) return {};
    return {{*call_surface_id(m_app), views::card_rect(m_app), grown(views::card_outer_rect(m_app), 8)}};
}

void CallSurfaceHost::paint_surface(std::string_view surface_id, orvo_ui::Painter& painter)
{
    if (!views::desktop_surface_exists(m_app) || surface_id != call_surface_id(m_app)) return;
    m_app.call_overlay.surface_regions_from = m_app.hit_regions.size();
    views::draw_call_card(m_app, painter);
}

void CallSurfaceHost::set_host_area(orvo_ui::Rect area) { m_app.call_overlay.host_area = area; }

void CallSurfaceHost::handle_surface_event(fs::SurfaceEvent const& event, crdt::Document& doc)
{
    if (event.surface_id != call_surface_id(m_app)) return;
    auto& call = m_app.call.local_call;
    std::visit(
        [&](auto const& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, fs::surface_event::Configured>) {
                auto rect = fs::protocol_rect(e.rect);
                if (!rect) {
                    spdlog::warn("call card: ignoring a surface event: {}", rect.error());
                    return;
                }
                call.placement.detach_to_desktop(*rect);
                call.desktop_shown = e.shown;
            } else if constexpr (std::is_same_v<E, fs::surface_event::Shown>) {
                if (fs::protocol_rect(e.rect) && call.placement.is_detached()) call.desktop_shown = true;
            } else if constexpr (std::is_same_v<E, fs::surface_event::AdoptionRequested>) {
                call.placement.confirm_app_adoption(m_app.window_bounds);
            } else if constexpr (std::is_same_v<E, fs::surface_event::ReattachRequested>) {
                call.placement.reattach_to_app(m_app.window_bounds, views::attach_area(m_app));
            } else {
                handle_input(e.event, doc);
            }
        },
        event.kind);
    m_app.needs_redraw = true;
}

void CallSurfaceHost::handle_input(orvo_ui::Event const& event, crdt::Document& doc)
{
    auto const surface_hit = [&](orvo_ui::Point at) { return hit_test(m_app.surface_regions(), at); };
    if (auto const* move = std::get_if<orvo_ui::PointerMove>(&event)) {
        if (continue_card_drag(m_app, move->position)) return;
        auto const hit = surface_hit(move->position);
        m_app.hovered_call_control = hit && is_call_control(*hit) ? hit : std::nullopt;
    } else if (auto const* down = std::get_if<orvo_ui::PointerDown>(&event)) {
        if (down->button != orvo_ui::MouseButton::Left) return;
        auto const hit = surface_hit(down->position);
        if (!hit) return;
        if (std::holds_alternative<control::CallDragHandle>(*hit))
            begin_card_drag(m_app, down->position);
        else
            m_app.activate(*hit, doc);
    } else if (std::holds_alternative<orvo_ui::PointerUp>(event)) {
        end_card_drag(m_app);
    } else if (std::holds_alternative<orvo_ui::PointerLeave>(event)) {
        m_app.hovered_call_control.reset();
    }
}

} // namespace chat
