#include "app/call_surface_host.h"

#include "app/call_card_drag.h"
#include "app/chat_app.h"
#include "app/controls.h"
#include "app/views/call_stage.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace chat {

namespace fs = orvo_ui::floating_surface;

namespace {

orvo_ui::Rect grown(orvo_ui::Rect r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

bool is_call_control(ChatControl const& control) { return control.index() >= 27 && control.index() <= 33; }

// The surface's keyboard-reachable controls in drawing order, each once.
std::vector<SyntheticNode> surface_nodes(ChatApp const& app)
{
    std::vector<SyntheticNode> nodes;
    auto const regions = app.surface_regions();
    auto const first = app.window_regions().size();
    for (std::size_t i = 0; i < regions.size(); ++i) {
        auto const& region = regions[i];
        if (!has_synthetic_node(region.control)) continue;
        auto id = control_node_id(region.control);
        if (std::any_of(nodes.begin(), nodes.end(), [&](SyntheticNode const& n) { return n.id == id; })) continue;
        nodes.push_back({region.control, std::move(id), region.rect, first + i});
    }
    return nodes;
}

std::optional<SyntheticNode> focused_surface_node(ChatApp const& app)
{
    auto const& focus = app.call_overlay.surface_focus;
    if (!focus) return std::nullopt;
    for (auto& node : surface_nodes(app))
        if (node.id == *focus) return node;
    return std::nullopt;
}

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
    views::draw_call_card(m_app, painter, views::CardCanvas::Desktop);
    if (auto const node = focused_surface_node(m_app))
        painter.stroke_rounded(grown(node->rect, 2), 9, 2, painter.theme().focus);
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
        m_app.call_overlay.surface_focus.reset();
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
    } else if (auto const* key = std::get_if<orvo_ui::KeyDown>(&event)) {
        handle_key(*key, doc);
    }
    // The wheel has nothing to move: the card's list is laid out in fixed rows.
}

// The surface's own window has the keyboard: Tab walks the card's controls
// (the window's focus stays where it was), Enter or Space activates the
// focused one and Escape leaves keyboard navigation.
void CallSurfaceHost::handle_key(orvo_ui::KeyDown const& key, crdt::Document& doc)
{
    using orvo_ui::Key;
    auto& focus = m_app.call_overlay.surface_focus;
    if (key.key == Key::Tab) {
        auto const nodes = surface_nodes(m_app);
        if (nodes.empty()) {
            focus.reset();
            return;
        }
        auto const at = std::find_if(nodes.begin(), nodes.end(), [&](SyntheticNode const& n) { return n.id == focus; });
        std::size_t const count = nodes.size();
        std::size_t next = key.modifiers.shift ? count - 1 : 0;
        if (at != nodes.end()) {
            auto const i = std::size_t(at - nodes.begin());
            next = key.modifiers.shift ? (i + count - 1) % count : (i + 1) % count;
        }
        focus = nodes[next].id;
    } else if (key.key == Key::Escape) {
        focus.reset();
    } else if (key.key == Key::Enter || key.key == Key::Space) {
        if (auto const node = focused_surface_node(m_app)) m_app.activate(node->control, doc);
    }
}

} // namespace chat
