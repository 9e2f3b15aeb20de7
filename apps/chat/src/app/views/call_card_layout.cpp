#include "app/views/call_card_layout.h"

#include <algorithm>
#include <cmath>

namespace chat::views {

using orvo_ui::Rect;

namespace {

double clamp01(double p) { return std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0); }

constexpr double list_pitch = 42;

} // namespace

double card_chrome_bottom(double participants_progress) { return 116 + 40 * clamp01(participants_progress); }

orvo_ui::floating_surface::Insets card_chrome(double participants_progress)
{
    return {12, 40, 12, card_chrome_bottom(participants_progress)};
}

Rect card_outer_rect(Rect card, double participants_progress)
{
    return Rect::from_edges(card.left() - 12, card.top() - 40, card.right() + 12,
                            card.bottom() + card_chrome_bottom(participants_progress));
}

std::vector<Rect> card_button_rects(Rect outer, std::size_t count, double gap)
{
    std::vector<Rect> out;
    if (count == 0) return out;
    double const n = double(count);
    double const width = std::max((outer.width - 24 - gap * (n - 1)) / n, 24.0);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({outer.left() + 12 + double(i) * (width + gap), outer.bottom() - 34, width, 28});
    return out;
}

std::size_t card_list_columns(Rect outer)
{
    double const columns = std::floor((outer.width - 28) / list_pitch);
    return columns >= 1 ? std::size_t(columns) : 1;
}

orvo_ui::Point card_list_cell(Rect outer, double video_bottom, std::size_t k)
{
    std::size_t const columns = card_list_columns(outer);
    return {outer.left() + 29 + double(k % columns) * list_pitch, video_bottom + 51 + double(k / columns) * list_pitch};
}

Rect card_list_clip(Rect outer, double video_bottom)
{
    return Rect::from_edges(outer.left() + 8, video_bottom + 30, outer.right() - 8,
                            std::max(outer.bottom() - 48, video_bottom + 30));
}

double smoothstep(double progress)
{
    double const p = clamp01(progress);
    return p * p * (3 - 2 * p);
}

} // namespace chat::views
