#include "app/call_card_drag.h"

#include "app/call_surface.h"
#include "app/chat_app.h"
#include "app/views/call_stage.h"

namespace chat {

void begin_card_drag(ChatApp& app, orvo_ui::Point at)
{
    auto& call = app.call.local_call;
    if (!call.active || call.expanded) return;
    auto const card = views::card_rect(app);
    app.call_overlay.card_size = {card.width, card.height};
    call.placement.begin_drag(app.window_bounds, views::attach_area(app), at);
    app.needs_redraw = true;
}

bool continue_card_drag(ChatApp& app, orvo_ui::Point at)
{
    auto& placement = app.call.local_call.placement;
    if (!placement.is_dragging()) return false;
    if (placement.update_drag(at, app.window_bounds, views::attach_area(app))) {
        app.call_overlay.surface_focus.reset(); // a new window starts without keyboard focus
        app.call_overlay.pending_surface_request = call_surface_request(
            app.call.local_call, views::card_rect(app), app.call_overlay.card_size, views::card_outer_rect(app));
    }
    app.needs_redraw = true;
    return true;
}

bool end_card_drag(ChatApp& app)
{
    auto& placement = app.call.local_call.placement;
    if (!placement.is_dragging()) return false;
    placement.end_drag(views::attach_area(app));
    app.needs_redraw = true;
    return true;
}

} // namespace chat
