// The expanded call: header, tiles or the featured shared screen with a
// filmstrip, the self view and the controls bar.

#include "app/views/call_stage.h"

#include "app/chat_app.h"
#include "app/strings/catalog.h"
#include "app/views/call_pieces.h"
#include "app/views/call_stage_layout.h"
#include "app/views/call_tiles.h"
#include "app/views/text_styles.h"
#include "ui/i18n/embedded_catalog.h"
#include "ui/image/image_store.h"
#include "ui/paint/surface.h"
#include "ui/widget/button.h"

#include <fmt/format.h>

#include <algorithm>

namespace chat::views {

using orvo_ui::Painter;
using orvo_ui::Rect;
using orvo_ui::TextStyle;

namespace {

// This height is shared by every stage control button and passed to the layout as its row height.
constexpr double button_height = 36;

// These styles are used only to measure the header in stage_header_height. draw_header builds
// ellipsized styles of the same sizes, so the two must change together or the content area will
// not match the drawn header.
TextStyle title_style(orvo_ui::Theme const& theme) { return {20, orvo_ui::FontWeight::Bold, theme.text}; }
TextStyle subtitle_style(orvo_ui::Theme const& theme) { return {12, orvo_ui::FontWeight::Regular, theme.muted_text}; }

std::string call_title(ChatApp const& app)
{
    // The title falls back to "Call" when the call's channel is not in the model.
    auto const* channel = app.model.channel(app.call.local_call.channel);
    return channel ? channel->name : std::string("Call");
}

std::vector<CallButton> stage_buttons(ChatApp const& app)
{
    auto const& call = app.call.local_call;
    // A single permission check enables or disables mute, deafen and audio-only; collapse and
    // leave stay enabled either way.
    bool const allowed = app.permissions.check();
    using strings::t;
    // This order is the bar's order. draw_call_stage pairs these buttons by index with the
    // rectangles that stage_controls returns.
    return {
        {control::CallMute {}, t(call.muted ? "chat-call-unmute" : "chat-call-mute"), {}, call.muted, allowed},
        {control::CallDeafen {}, t(call.deafened ? "chat-call-undeafen" : "chat-call-deafen"), {}, call.deafened, allowed},
        {control::CallAudioOnly {}, t("chat-call-audio-only"), {}, call.audio_only, allowed},
        {control::CallExpand {}, t("chat-call-collapse"), {}, false, true},
        {control::CallLeave {}, t("chat-call-leave"), {}, false, true},
    };
}

ControlsLayout stage_controls(ChatApp const& app, Painter& painter, std::vector<CallButton> const& buttons)
{
    auto const& m = painter.theme().metrics;
    std::vector<double> widths;
    orvo_ui::widget::button::ButtonStyle style;
    // Widths are measured in button order, so rectangle i of the layout belongs to button i.
    for (auto const& b : buttons) widths.push_back(orvo_ui::widget::button::Button::preferred_width(painter, b.label, style));
    return layout_stage_controls(app.window_bounds, widths, {m.side_margin, m.gap, m.padding_unit, button_height});
}

void draw_header(ChatApp const& app, Painter& painter, std::size_t tile_count, std::optional<std::string> const& presenter)
{
    auto const& theme = painter.theme();
    auto const& W = app.window_bounds;
    // The title is limited to the window width less both side margins and ellipsized beyond that.
    // It is centred using its measured width.
    auto title = ellipsized_text(20, theme.text, W.width - 2 * theme.metrics.side_margin);
    title.weight = orvo_ui::FontWeight::Bold;
    std::string const name = call_title(app);
    auto const title_size = painter.measure(name, title);
    double const top = W.top() + theme.metrics.top_padding;
    painter.text(name, {W.center().x - title_size.width / 2, top}, title);

    // The count includes every tile, the local user's among them.
    std::string subtitle = fmt::format("{} in the call", tile_count);
    // With a presenter, the subtitle also names who is sharing, using "You are" for the local
    // user.
    if (presenter) {
        std::string who = app.local_identity.is_local(*presenter)
                              ? std::string("You are")
                              : fmt::format("{} is", display_name_for(*presenter, app.local_identity, app.model.people));
        subtitle = fmt::format("{} in the call · {} sharing a screen", tile_count, who);
    }
    auto sub = ellipsized_text(12, theme.muted_text, W.width - 2 * theme.metrics.side_margin);
    auto const sub_size = painter.measure(subtitle, sub);
    painter.text(subtitle, {W.center().x - sub_size.width / 2, top + title_size.height + theme.metrics.gap}, sub);
}

void draw_live_chip(ChatApp const& app, Painter& painter, Rect featured, std::string const& presenter)
{
    auto const& theme = painter.theme();
    std::string const whose = app.local_identity.is_local(presenter)
                                  ? std::string("Your screen")
                                  : fmt::format("{}'s screen", display_name_for(presenter, app.local_identity, app.model.people));
    std::string const text = "Live · " + whose;
    TextStyle style {11.5, orvo_ui::FontWeight::Semibold, orvo_ui::Color::white()};
    auto const size = painter.measure(text, style);
    // The chip is 34 wider than its text. The red dot sits 14 from the left edge with radius 4,
    // and the text starts at 24.
    Rect const chip {featured.left() + 12, featured.top() + 12, size.width + 34, 24};
    painter.fill_rounded(chip, 12, orvo_ui::Color::black(150.0 / 255.0));
    painter.disc({chip.left() + 14, chip.center().y}, 4, theme.alert);
    painter.text(text, {chip.left() + 24, chip.center().y - size.height / 2}, style);
}

// A monitor of width `s` whose screen's bottom edge sits on `screen_bottom`; answers the pictogram's bottom.
double draw_monitor(Painter& painter, double centre_x, double screen_bottom, double s)
{
    auto const& theme = painter.theme();
    // Everything scales with s. The screen is 0.62 s high, the stand is 0.08 s wide and 0.12 s
    // tall, and the base is 0.4 s wide and 3 high. With s = 100 the screen is 62 high and the
    // returned bottom is 15 below screen_bottom.
    double const h = 0.62 * s;
    Rect const screen {centre_x - s / 2, screen_bottom - h, s, h};
    painter.fill_rounded(screen, 8, theme.tile_surface);
    painter.stroke_rounded(screen, 8, 2, theme.text.scaled_alpha(0.7));
    double const stand_h = 0.12 * s;
    painter.fill_rect({centre_x - 0.04 * s, screen_bottom, 0.08 * s, stand_h}, theme.text.scaled_alpha(0.7));
    Rect const base {centre_x - 0.2 * s, screen_bottom + stand_h, 0.4 * s, 3};
    painter.fill_rounded(base, 1.5, theme.text.scaled_alpha(0.7));
    return base.bottom();
}

void draw_waiting_screen(ChatApp const& app, Painter& painter, Rect featured, std::string const& presenter)
{
    auto const& theme = painter.theme();
    painter.fill_rounded(featured, 16, theme.panel);
    // The inset is 14% of the shorter side, capped at 90; a 400 × 300 area gets 42.
    double const inset = std::min(0.14 * std::min(featured.width, featured.height), 90.0);
    Rect const inner = featured.inset(inset);
    painter.fill_rounded(inner, 16, theme.accent.with_alpha(0.35));
    painter.stroke_rounded(inner, 16, 1, theme.hairline_on(26));

    // The monitor width is 20% of the area's height, between 44 and 120. Its screen's bottom edge
    // sits on the area's centre, so the pictogram spans the middle and the two text lines follow
    // its bottom at 18 and 40.
    double const s = std::clamp(0.2 * featured.height, 44.0, 120.0);
    double const bottom = draw_monitor(painter, featured.center().x, featured.center().y, s);
    bool const mine = app.local_identity.is_local(presenter);
    std::string const headline = mine ? std::string("You're sharing your screen")
                                      : fmt::format("{} is sharing a screen",
                                                    display_name_for(presenter, app.local_identity, app.model.people));
    auto head = ellipsized_text(15, theme.text, featured.width - 24);
    head.weight = orvo_ui::FontWeight::Bold;
    auto const head_size = painter.measure(headline, head);
    painter.text(headline, {featured.center().x - head_size.width / 2, bottom + 18}, head);
    std::string const detail = mine ? "Everyone in the call sees your screen" : "Connecting to the shared screen…";
    auto small = ellipsized_text(12, theme.muted_text, featured.width - 24);
    auto const detail_size = painter.measure(detail, small);
    painter.text(detail, {featured.center().x - detail_size.width / 2, bottom + 40}, small);
}

void draw_featured(ChatApp& app, Painter& painter, Rect featured, std::string const& presenter)
{
    auto const& theme = painter.theme();
    // One's own screen is never shown back: the waiting screen says it is being shared.
    auto const* picture = app.local_identity.is_local(presenter) ? nullptr : screen_picture(app, presenter);
    if (picture) {
        painter.fill_rounded(featured, 16, orvo_ui::Color::black());
        orvo_ui::image_store::paint_image_cover(painter, *picture, featured, 16);
    } else {
        draw_waiting_screen(app, painter, featured, presenter);
    }
    // The live chip and the outline are drawn in both cases, over either the picture or the
    // waiting screen.
    draw_live_chip(app, painter, featured, presenter);
    painter.stroke_rounded(featured, 16, 2, theme.hairline_on(51));
}

void draw_background(ChatApp const& app, Painter& painter)
{
    painter.fill_rect(app.window_bounds, painter.theme().stage_background);
}

} // namespace

double stage_header_height(ChatApp& app, Painter& painter)
{
    // The cached height is reused until the scale, the font revision or the catalog revision
    // changes, since any of them can change measured text height.
    auto& cached = app.call_overlay.header_height;
    float const scale = painter.theme().scale;
    auto const fonts = painter.text_renderer().font_revision();
    auto const catalog = orvo_ui::i18n::I18nManager::global().revision();
    if (cached && cached->scale == scale && cached->font_revision == fonts && cached->catalog_revision == catalog)
        return cached->height;
    auto const& theme = painter.theme();
    // The sample text "Call" is measured instead of the real title. Only the line height matters
    // here, so the content area does not move when the title changes.
    double const title = painter.measure("Call", title_style(theme)).height;
    double const subtitle = painter.measure("Call", subtitle_style(theme)).height;
    // The sum mirrors draw_header: top padding, title, gap and subtitle, plus one padding unit
    // before the content starts.
    double const height = theme.metrics.top_padding + title + theme.metrics.gap + subtitle + theme.metrics.padding_unit;
    cached = {scale, fonts, catalog, height};
    return height;
}

void draw_call_stage(ChatApp& app, Painter& painter)
{
    auto const& theme = painter.theme();
    auto const& call = app.call.local_call;
    auto const& me = app.local_identity.id;
    // Tiles and presenter come from the same call state and participant list, so the tile count
    // and the presenter agree within one paint.
    auto const tiles = call_tiles(call, me, app.call_overlay.participants);
    auto const presenter = call_presenter(call, me, app.call_overlay.participants);

    draw_background(app, painter);
    draw_header(app, painter, tiles.size(), presenter);

    auto const buttons = stage_buttons(app);
    auto const controls = stage_controls(app, painter, buttons);
    // The content runs from below the header to 14 above the controls bar. The controls must
    // therefore be laid out before the tiles.
    Rect const content = stage_content_rect(app.window_bounds, stage_header_height(app, painter), controls.bar.top());
    auto const layout = stage_layout(content, tiles.size(), presenter.has_value());
    Rect const local = local_tile_rect(layout, content);
    // The rectangle is stored on the overlay so other code can find where the self view sits on
    // the stage.
    app.call_overlay.stage_local_tile = local;

    // The shared screen is drawn only when the layout reserved a featured area, which stage_layout
    // does exactly when a presenter exists.
    if (presenter && layout.featured) draw_featured(app, painter, *layout.featured, *presenter);

    // The loop is bounded by both counts because the layout returns no rectangles when the content
    // is 1 unit or less across.
    for (std::size_t i = 0; i < std::min(tiles.size(), layout.tiles.size()); ++i)
        paint_call_tile(app, painter, tiles[i], layout.tiles[i]);

    auto& self_view = app.call.video.self_view;
    if (self_view.has_picture()) {
        auto clip = painter.clip(local, 14);
        self_view.draw(painter, local);
    } else {
        paint_camera_off_cover(app, painter, local, 14);
    }
    // Outlined over the self view: strokes sit inside their rectangle, so one
    // drawn before the picture would be covered by it.
    double const local_radius = presenter ? 12 : 14;
    // Unmuted, the local tile gets the accent ring; muted, it gets only a thin hairline.
    if (call.muted)
        painter.stroke_rounded(local, local_radius, 1.5, theme.hairline_on(51));
    else
        painter.stroke_rounded(local, local_radius, 2.5, theme.accent);
    // The local caption uses a fixed label rather than display_name_for.
    paint_caption_pill(painter, "You (host)", call.muted, local);

    // An empty widths list is the only way layout_stage_controls returns no buttons, and then no
    // bar is painted.
    if (controls.buttons.empty()) return;
    painter.fill_rounded(controls.bar, 16, theme.panel);
    orvo_ui::surface::edge_outline(painter, controls.bar, 16);
    // Buttons and rectangles pair by index because both derive from the same buttons vector, one
    // rectangle per width.
    for (std::size_t i = 0; i < buttons.size(); ++i) paint_call_button(app, painter, controls.buttons[i], buttons[i]);
}

} // namespace chat::views
