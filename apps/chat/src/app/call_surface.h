#pragma once

// The request for a desktop surface that the call card is handed to when it
// is dragged out of the window.

#include "media/call_session.h"
#include "ui/core/geometry.h"
#include "ui/floating_surface/surface_request.h"

#include <optional>

namespace chat {

// None without an active call. `card` is the card's video rectangle and
// `card_outer` the card with its chrome; the surface leaves 8 around that.
std::optional<orvo_ui::floating_surface::FloatingSurfaceRequest> call_surface_request(media::LocalCall const& call,
                                                                                      orvo_ui::Rect card,
                                                                                      orvo_ui::Size card_size,
                                                                                      orvo_ui::Rect card_outer);

} // namespace chat
