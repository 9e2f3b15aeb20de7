#include "app/chat_app.h"
#include "app/views/call_card_layout.h"
#include "app/views/demo_pictures.h"

#include <utility>

namespace chat {

ChatApp::ChatApp()
{
    for (auto* input : {&composer, &thread_composer, &edit_input, &rename_input}) input->set_local_author(local_identity.id);
    thread_composer.set_placeholder("Reply…");
    rename_input.set_multiline(false); // names are one line; Enter commits
    views::register_demo_pictures(image_store);
}

base::Result<void> ChatApp::build_layout(orvo_ui::Size) { return {}; }

void ChatApp::apply_layout(orvo_ui::Rect bounds)
{
    if (!(bounds == window_bounds)) needs_redraw = true;
    window_bounds = bounds;
    auto& local = call.local_call;
    if (local.expanded) return;
    local.placement.set_attached_chrome(views::card_chrome(call_overlay.participants_progress));
    local.placement.set_attached_rect({bounds.left() + 0.505 * bounds.width, bounds.top() + 0.3 * bounds.height,
                                       0.25 * bounds.width, 0.23 * bounds.height});
    if (!local.placement.is_dragging()) call_overlay.card_size = {0.25 * bounds.width, 0.23 * bounds.height};
}

bool ChatApp::needs_animation_frame() const
{
    auto const& placement = call.local_call.placement;
    // The scrollbar fades out a moment after the last scroll.
    bool const scrollbar_lingers = std::chrono::steady_clock::now() - scrollbar.last_scrolled < scrollbar_linger;
    return animating || flaps_animating || call_overlay.participants_animating || placement.is_dragging() ||
           placement.is_handoff_animating() || tooltip_host.has_pending() || image_store.has_pending_work() ||
           scrollbar_lingers;
}

std::span<HitRegion const> ChatApp::window_regions() const
{
    return std::span(hit_regions).first(std::min(call_overlay.surface_regions_from.value_or(hit_regions.size()),
                                                 hit_regions.size()));
}

std::span<HitRegion const> ChatApp::surface_regions() const
{
    return std::span(hit_regions).subspan(window_regions().size());
}

bool ChatApp::take_needs_redraw()
{
    // A sharing notice that just ran out is taken down.
    if (sharing.notice && !sharing.current_notice(std::chrono::steady_clock::now())) {
        sharing.notice.reset();
        needs_redraw = true;
    }
    if (undo.notice && std::chrono::steady_clock::now() >= undo.notice->until) {
        undo.notice.reset();
        needs_redraw = true;
    }
    return std::exchange(needs_redraw, false);
}

} // namespace chat
