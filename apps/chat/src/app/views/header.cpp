/*
 * Lays out the conversation header right to left, then left to right. draw_call_pill and
 * draw_icon_button each place one control that ends at a given x and return that control's left
 * edge. draw_header_contents passes that edge along as `right` until it fixes `end`, the limit for
 * the text. The text then grows from the left: prefix, title and secondary line each advance `x`,
 * and the title and secondary line are ellipsized before `end`. Each control records its hit
 * region and tooltip in `app` as it draws.
 */
#include "app/views/header.h"
#include "app/views/text_styles.h"

#include "app/chat_app.h"
#include "app/views/frame.h"
#include "ui/paint/surface.h"

#include <algorithm>

namespace chat::views {

namespace {

using orvo_ui::Painter;
using orvo_ui::Rect;
using orvo_ui::TextStyle;


// With no channel the result is empty, so no secondary line is drawn. Outside the inbox it is the
// bare topic. In the inbox the workspace name is put before the topic, or stands alone as "From
// name" when the topic is empty. A workspace id that no longer resolves falls back to a fixed
// name.
std::string secondary_text(ChatApp const& app, Channel const* channel)
{
    if (!channel) return {};
    if (!app.inbox_open) return channel->topic;
    auto const* workspace = app.model.workspace(channel->workspace);
    std::string name = workspace ? workspace->name : std::string("Orvo workspace");
    if (!channel->topic.empty()) return name + " · " + channel->topic;
    return "From " + name;
}

// True when any workspace person is not the local identity; with no one else the call pill is
// skipped.
bool has_someone_else(ChatApp const& app)
{
    return std::any_of(app.model.workspace_people.begin(), app.model.workspace_people.end(),
                       [&](Person const& p) { return !app.local_identity.is_local(p.id); });
}

// The call pill at the header's right end; answers its left edge (the header's right when absent).
double draw_call_pill(ChatApp& app, Painter& painter, Rect const& header)
{
    if (!has_someone_else(app)) return header.right();
    auto const& theme = painter.theme();
    bool in_call = local_voice(app).has_value();
    std::string_view label = in_call ? "● In call" : "📹 Call";
    auto label_style = ellipsized_text(13, in_call ? theme.on_accent : theme.text);
    label_style.weight = orvo_ui::FontWeight::Semibold;
    // The pill is 28 wider than its label, 14 on each side, 32 high, and sits 16 in from the
    // header's right edge.
    double width = painter.measure(label, label_style).width + 28;
    Rect pill {header.right() - 16 - width, header.center().y - 16, width, 32};
    if (in_call) painter.fill_rounded(pill, 10, theme.accent.with_alpha(0.72));
    else orvo_ui::surface::card(painter, pill, 10);
    painter.text_centered(label, pill, label_style);
    push_region(app, pill, control::StartCall{});
    return pill.left();
}

// A square icon button ending at `right`; lit while what it shows is open. Answers its left edge.
double draw_icon_button(ChatApp& app, Painter& painter, Rect const& header, double right, std::string_view glyph,
                        bool lit, ChatControl control)
{
    auto const& theme = painter.theme();
    Rect button {right - 32, header.center().y - 16, 32, 32};
    auto fill = lit ? theme.accent_lift(1.0) : hovered(app, button) ? theme.lift(1.6) : theme.lift(0.6);
    painter.fill_rounded(button, 8, fill);
    painter.text_centered(glyph, button, ellipsized_text(15, lit ? theme.text : theme.muted_text));
    push_tooltip(app, button, control_label(control, app));
    push_region(app, button, std::move(control));
    return button.left();
}

} // namespace

void draw_header_contents(ChatApp& app, Painter& painter, FrameGeometry const& g)
{
    auto const& theme = painter.theme();
    Rect const& header = g.header;
    auto const* channel = app.model.channel(app.current_channel);
    double right = draw_call_pill(app, painter, header);
    // The gap is 8 past the pill, or 16 from the header edge when draw_call_pill returned
    // header.right(). With no pill and a header whose right edge is 1000, the people button spans
    // 952 to 984, the pin button 916 to 948, and `end` is 904.
    right = draw_icon_button(app, painter, header, right - (right < header.right() ? 8 : 16), "👥", people_panel_shown(app), control::TogglePeople {});
    if (channel && channel->kind == ChannelKind::Text)
        right = draw_icon_button(app, painter, header, right - 4, "📌", app.pin_list_open, control::PinList {});
    double end = right - 12;
    double x = header.left() + (g.sidebar_docked ? 18 : 54);
    double cy = header.center().y;

    auto prefix_style = ellipsized_text(18, theme.muted_text);
    std::string_view prefix = channel && channel->kind == ChannelKind::Voice ? "🔊" : "#";
    auto prefix_size = painter.measure(prefix, prefix_style);
    painter.text(prefix, {x, cy - prefix_size.height / 2}, prefix_style);
    x += std::max(22.0, prefix_size.width + 6);

    std::string title = channel ? channel->name : std::string();
    auto title_style = ellipsized_text(17, theme.text, std::max(end - x, 1.0));
    title_style.weight = orvo_ui::FontWeight::Semibold;
    auto title_size = painter.measure(title, title_style);
    painter.text(title, {x, cy - title_size.height / 2}, title_style);
    x += title_size.width + 18;

    auto secondary = secondary_text(app, channel);
    // The secondary line is dropped, not squeezed, when fewer than 48 remain before `end`.
    if (secondary.empty() || end - x < 48) return;
    auto secondary_style = ellipsized_text(13, theme.muted_text, end - x);
    double h = painter.measure(secondary, secondary_style).height;
    painter.text(secondary, {x, cy - h / 2}, secondary_style);
}

} // namespace chat::views
