/*
 * Computes the call stage's geometry from plain numbers: the content area between header and
 * controls, a tile grid or a featured area over a filmstrip, the local picture's slot, and wrapped
 * rows of control buttons with the bar around them. The functions draw nothing and keep no state.
 * stage_content_rect needs the bar's top from layout_stage_controls before stage_layout can split
 * the content. Degenerate sizes are absorbed rather than rejected: heights are kept at least 1,
 * and areas 1 or less across get no tiles.
 */
#include "app/views/call_stage_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chat::views {

using orvo_ui::Rect;

Rect stage_content_rect(Rect window, double header_height, double controls_top)
{
    // The side margin is 5% of the window width, from 16 to 40; a 600-wide window gets 30.
    double const m = std::clamp(0.05 * window.width, 16.0, 40.0);
    double const top = window.top() + header_height;
    // The content ends 14 above the controls bar but stays at least 1 high, even when the header
    // and the bar overlap.
    double const bottom = std::max(controls_top - 14, top + 1);
    return Rect::from_edges(window.left() + m, top, window.right() - m, bottom);
}

// Every column count from 1 to n is tried, and the highest score wins, the first one on ties. A
// tile's score is its width capped at 1.6 × its height, scaled down when the tile is wider than
// 2.4:1 or narrower than 0.85:1. For 4 tiles in 800 × 600 with gap 10, two columns give 395 × 295
// tiles scoring 395, beating three columns (260) and one (about 97). With n = 0 the answer is 1.
std::size_t grid_columns(std::size_t n, double width, double height, double gap)
{
    std::size_t best = 1;
    double best_score = std::numeric_limits<double>::lowest();
    for (std::size_t c = 1; c <= n; ++c) {
        std::size_t const rows = (n + c - 1) / c;
        double const w = (width - gap * double(c - 1)) / double(c);
        double const h = (height - gap * double(rows - 1)) / double(rows);
        // Counts that leave no positive tile size are skipped; if every count is skipped, 1 is
        // returned.
        if (w <= 0 || h <= 0) continue;
        double const aspect = w / h;
        double factor = 1.0;
        if (aspect > 2.4) factor = 2.4 / aspect;
        else if (aspect < 0.85) factor = aspect / 0.85;
        double const score = std::min(w, 1.6 * h) * factor;
        if (score > best_score) {
            best_score = score;
            best = c;
        }
    }
    return best;
}

namespace {

// Builds one centred row of n equal tiles 12 apart, each at most 1.5 × the strip height and at
// least 1 wide. n must be at least 1, which stage_layout ensures. For example, 3 tiles in 1000 ×
// 150 are 225 wide and start 150 from the left.
std::vector<Rect> filmstrip(Rect content, std::size_t n, double top)
{
    double const W = content.width;
    double const h = content.bottom() - top;
    if (W <= 1 || h <= 1) return {};
    double const gaps = 12.0 * double(n - 1);
    double const w = std::max(std::min(std::max((W - gaps) / double(n), 1.0), 1.5 * h), 1.0);
    double const x0 = content.left() + (W - (gaps + double(n) * w)) / 2;
    std::vector<Rect> tiles;
    for (std::size_t i = 0; i < n; ++i) tiles.push_back({x0 + double(i) * (w + 12), top, w, h});
    return tiles;
}

std::vector<Rect> grid(Rect content, std::size_t n)
{
    double const W = content.width, H = content.height;
    if (W <= 1 || H <= 1) return {};
    double const g = std::clamp(0.05 * std::min(W, H), 6.0, 16.0);
    std::size_t const c = grid_columns(n, W, H, g);
    std::size_t const rows = (n + c - 1) / c;
    double const w = (W - g * double(c - 1)) / double(c);
    double const h = (H - g * double(rows - 1)) / double(rows);
    std::vector<Rect> tiles;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t const row = i / c, col = i % c;
        // The last row may be short, and it is centred on its own count k. With 5 tiles in 3
        // columns, row two has k = 2 and is shifted right by half a tile plus half a gap.
        std::size_t const k = row == rows - 1 ? n - row * c : c;
        double const x = content.left() + (W - (double(k) * w + double(k - 1) * g)) / 2 + double(col) * (w + g);
        double const y = content.top() + double(row) * (h + g);
        tiles.push_back({x, y, w, h});
    }
    return tiles;
}

} // namespace

StageLayout stage_layout(Rect content, std::size_t tile_count, bool presenter)
{
    // Zero tiles are treated as one, so a large enough content area always yields at least one
    // rectangle.
    std::size_t const n = std::max<std::size_t>(tile_count, 1);
    if (!presenter) return {std::nullopt, grid(content, n)};
    double const H = content.height;
    // The filmstrip band is 24% of the content height, between 88 and 190, but never over 40%. A
    // 500-high content gets 120; a 200-high one gets 80.
    double const film = std::clamp(0.24 * H, 88.0, 190.0);
    double const d = std::min(film, 0.4 * H);
    // The featured area ends 14 above the band and is kept at least 1 high.
    double const stage_bottom = std::max(content.bottom() - d - 14, content.top() + 1);
    Rect const featured = Rect::from_edges(content.left(), content.top(), content.right(), stage_bottom);
    return {featured, filmstrip(content, n, stage_bottom + 14)};
}

Rect local_tile_rect(StageLayout const& layout, Rect content)
{
    if (!layout.tiles.empty()) return layout.tiles.front();
    if (layout.featured) return *layout.featured;
    return content;
}

ControlsLayout layout_stage_controls(Rect window, std::vector<double> const& widths, ControlsMetrics const& m)
{
    // Rows may be as wide as the window less both side margins, and at least 120 on very narrow
    // windows.
    double const max_row = std::max(window.width - 2 * m.side_margin, 120.0);
    // Rows as index ranges, filled left to right.
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    double row_width = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // A button starts a new row when it would push the current row past the limit. A button
        // wider than the limit gets a row of its own.
        bool const fresh = rows.empty() || (row_width + m.gap + widths[i] > max_row);
        if (fresh) {
            rows.push_back({i, i + 1});
            row_width = widths[i];
        } else {
            rows.back().second = i + 1;
            row_width += m.gap + widths[i];
        }
    }
    ControlsLayout out;
    if (rows.empty()) return out;
    double const total_height = double(rows.size()) * m.button_height + double(rows.size() - 1) * m.gap;
    // The rows stack so the last one ends 18 above the window's bottom; two 36-high rows with gap
    // 10 start 100 above it.
    double y = window.bottom() - 18 - total_height;
    double const centre = window.left() + window.width / 2;
    double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
    for (auto [begin, end] : rows) {
        double width = 0;
        for (std::size_t i = begin; i < end; ++i) width += widths[i] + (i > begin ? m.gap : 0);
        double x = centre - width / 2;
        left = std::min(left, x);
        right = std::max(right, x + width);
        for (std::size_t i = begin; i < end; ++i) {
            out.buttons.push_back({x, y, widths[i], m.button_height});
            x += widths[i] + m.gap;
        }
        y += m.button_height + m.gap;
    }
    double const top = out.buttons.front().top();
    double const bottom = window.bottom() - 18;
    // The bar wraps the widest row's extent and all rows, plus padding on every side.
    out.bar = Rect::from_edges(left - m.padding, top - m.padding, right + m.padding, bottom + m.padding);
    return out;
}

} // namespace chat::views
