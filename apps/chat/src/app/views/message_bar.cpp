/*
 * Lays out a message's action bar of 32-wide slots, 16 in from the row's right edge: reaction, an
 * optional thread reply, and "More". message_bar_shown decides visibility. draw_message_bar builds
 * the buttons in slot order and paints them only when the bar is shown, but records their regions
 * either way.
 */
#include "app/views/message_bar.h"

#include "app/chat_app.h"
#include "app/views/text_styles.h"
#include "ui/paint/surface.h"

namespace chat::views {

namespace {

constexpr double button_width = 32;
constexpr double bar_height = 30;
constexpr double bar_inset = 3;

struct BarButton {
    std::string_view glyph;
    std::string_view tip;
    ChatControl control;
};

} // namespace

bool message_bar_shown(ChatApp const& app, std::string const& message, orvo_ui::Rect const& row)
{
    // While the message is being edited its bar is not shown, matching the early return in
    // draw_message_bar.
    if (app.editing_message == message) return false;
    return row.contains(app.pointer) || app.focused_message == message;
}

void draw_message_bar(ChatApp& app, orvo_ui::Painter& painter, Message const& message, orvo_ui::Rect const& row,
                      double top, MessageBarOptions options)
{
    if (app.editing_message == message.id) return;
    std::size_t const count = options.reply ? 3 : 2;
    // With reply the bar is 3 * 32 + 6 = 102 wide; without it, 70.
    double const width = double(count) * button_width + 2 * bar_inset;
    orvo_ui::Rect const bar {row.right() - 16 - width, top, width, bar_height};
    auto slot = [&](std::size_t i) {
        return orvo_ui::Rect {bar.left() + bar_inset + double(i) * button_width, bar.top() + bar_inset, button_width,
                              bar_height - 2 * bar_inset};
    };
    // `more` is the last slot, so its index moves with count; the reaction picker's anchor is set
    // 320 left of the reaction slot's right edge.
    auto const react = slot(0), more = slot(count - 1);
    std::vector<BarButton> buttons;
    // The picker and the menu open below the bar, the picker towards the message's text.
    buttons.push_back({"☺", "Add reaction", control::AddReaction {message.id, {react.right() - 320, react.bottom() + 6}}});
    if (options.reply) buttons.push_back({"💬", "Reply in thread", control::OpenThread {message.id}});
    buttons.push_back({"⋯", "More", control::MessageActions {message.id, {more.left(), more.bottom() + 6}}});

    bool const shown = message_bar_shown(app, message.id, row);
    auto const& theme = painter.theme();
    if (shown) {
        orvo_ui::surface::shadow(painter, bar, 8, {.blur = 12, .offset_y = 2, .strength = 0.6});
        orvo_ui::surface::card(painter, bar, 8);
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto const r = slot(i);
        if (shown) {
            if (hovered(app, r)) painter.fill_rounded(r, 6, theme.lift(1.0));
            painter.text_centered(buttons[i].glyph, r, wrapped_text(15, theme.muted_text));
            push_tooltip(app, r, std::string(buttons[i].tip));
        }
        // Recorded while hidden too, so the keyboard can reach them and show the bar.
        push_region(app, r, buttons[i].control);
    }
}

} // namespace chat::views
