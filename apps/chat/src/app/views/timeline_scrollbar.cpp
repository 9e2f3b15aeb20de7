#include "app/timeline_scrollbar.h"

#include "app/chat_app.h"
#include "app/views/timeline.h"

#include <algorithm>

namespace chat {

namespace {

constexpr double shortest_thumb = 28;

} // namespace

std::optional<orvo_ui::Rect> scrollbar_thumb(orvo_ui::Rect const& track, double content, double viewport, double scroll)
{
    if (!(content > viewport) || viewport <= 0 || track.height <= 0) return std::nullopt;
    double const most = content - viewport;
    double const height = std::clamp(track.height * viewport / content, std::min(shortest_thumb, track.height), track.height);
    double const from_top = (most - std::clamp(scroll, 0.0, most)) / most;
    return orvo_ui::Rect {track.left(), track.top() + from_top * (track.height - height), track.width, height};
}

double scroll_for_drag(double from_scroll, double dy, double track_height, double content, double viewport)
{
    if (!(content > viewport)) return 0;
    double const most = content - viewport;
    double const height = std::clamp(track_height * viewport / content, std::min(shortest_thumb, track_height), track_height);
    double const travel = track_height - height;
    if (travel <= 0) return from_scroll;
    // Dragging the thumb down moves towards the newest messages, which is scroll 0.
    return std::clamp(from_scroll - dy * most / travel, 0.0, most);
}

namespace views {

void draw_timeline_scrollbar(ChatApp& app, orvo_ui::Painter& painter, orvo_ui::Rect const& viewport,
                             double content_height, std::chrono::steady_clock::time_point now)
{
    auto& bar = app.scrollbar;
    bar.content_height = content_height;
    bar.track = orvo_ui::Rect {viewport.right() - 12, viewport.top() + 4, 10, std::max(viewport.height - 8, 0.0)};
    bool const active = bar.drag_from_y.has_value() || viewport.contains(app.pointer) ||
                        now - bar.last_scrolled < scrollbar_linger;
    auto const thumb = scrollbar_thumb(bar.track, content_height, viewport.height, app.timeline_scroll);
    if (!thumb || !active) return;
    bool const lit = bar.drag_from_y || thumb->contains(app.pointer);
    orvo_ui::Rect const drawn {thumb->right() - (lit ? 8 : 6) - 2, thumb->top(), lit ? 8.0 : 6.0, thumb->height};
    painter.fill_rounded(drawn, drawn.width / 2, painter.theme().muted_text.with_alpha(lit ? 0.7 : 0.45));
    push_region(app, *thumb, control::TimelineScrollbar {});
}

} // namespace views

} // namespace chat
