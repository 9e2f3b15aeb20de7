#include "app/call_surface.h"

#include "app/launch.h"

namespace chat {

std::optional<orvo_ui::floating_surface::FloatingSurfaceRequest> call_surface_request(media::LocalCall const& call,
                                                                                      orvo_ui::Rect card,
                                                                                      orvo_ui::Size card_size,
                                                                                      orvo_ui::Rect card_outer)
{
    if (!call.active) return std::nullopt;
    constexpr double margin = 8;
    return orvo_ui::floating_surface::FloatingSurfaceRequest{
        .surface_id = "chat-call:" + call.channel,
        .title = "Active call",
        .app_id = APP_ID,
        .restore_key = "active-call:" + call.channel,
        .content_rect = card,
        .content_size = card_size,
        .outer_rect = orvo_ui::Rect::from_edges(card_outer.left() - margin, card_outer.top() - margin,
                                                card_outer.right() + margin, card_outer.bottom() + margin),
    };
}

} // namespace chat
