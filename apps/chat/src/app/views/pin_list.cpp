/*
 * Lists pinned messages in a popup under the header. pinned_messages collects them, and
 * pin_list_rect sizes the popup from their count and the window. draw_pin_list records a
 * window-wide Dismiss region and paints the title band with the count. It then draws one 58-high
 * row per message under a clip, each recording a PinnedMessage region; an empty list shows a
 * one-line note instead.
 */
#include "app/views/pin_list.h"

#include "app/chat_app.h"
#include "app/views/frame.h"
#include "app/views/popup_surface.h"
#include "app/views/text_styles.h"
#include "app/views/timeline_people.h"
#include "app/views/timeline_rules.h"
#include "ui/paint/surface.h"

#include <algorithm>

namespace chat::views {

using orvo_ui::FontWeight;
using orvo_ui::Rect;

namespace {

constexpr double title_band = 40;
constexpr double inset = 14;

std::string summary_text(Message const& message)
{
    // Text wins over the attachment; with neither, the summary is empty.
    if (!message.text.empty()) return message.text;
    return message.attachment ? "📎 " + attachment_name(*message.attachment) : std::string();
}

} // namespace

std::vector<Message const*> pinned_messages(ChatApp const& app)
{
    // Every message in app.model.messages whose pinned flag is set, in that container's order.
    std::vector<Message const*> pinned;
    for (auto const& message : app.model.messages)
        if (message.pinned) pinned.push_back(&message);
    return pinned;
}

Rect pin_list_rect(Rect const& header, Rect const& window, std::size_t rows)
{
    double const width = std::min(pin_list_width, window.width - 2 * popup_margin);
    // At least one row is reserved for the empty note: three pins want 40 + 174 + 8 = 222, and
    // none want 106.
    double const wanted = title_band + pin_row_height * double(std::max<std::size_t>(rows, 1)) + 8;
    double const top = header.bottom() + 6;
    // The height is capped by the space left above the window's bottom margin, and the return
    // never lets it drop below the title band.
    double const height = std::min(wanted, window.bottom() - popup_margin - top);
    // Right-aligned 12 in from the header's right end, then passed through clamp_popup_edge with
    // the window's left and right.
    double const left = clamp_popup_edge(header.right() - 12 - width, width, window.left(), window.right());
    return {left, top, width, std::max(height, title_band)};
}

void draw_pin_list(ChatApp& app, orvo_ui::Painter& painter)
{
    if (!app.pin_list_open) return;
    push_region(app, app.window_bounds, control::Dismiss {});
    auto const& theme = painter.theme();
    auto const pinned = pinned_messages(app);
    Rect panel = pin_list_rect(app.conversation_header, app.window_bounds, pinned.size());
    draw_popup_surface(painter, panel);

    double const text_width = panel.width - 2 * inset;
    painter.text("📌 Pinned messages", {panel.left() + inset, panel.top() + 12},
                 row_text(13, FontWeight::Semibold, theme.text, text_width - 40));
    auto count = std::to_string(pinned.size());
    auto count_style = row_text(11.5, FontWeight::Regular, theme.muted_text);
    painter.text(count, {panel.right() - inset - painter.measure(count, count_style).width, panel.top() + 14},
                 count_style);
    orvo_ui::surface::separator(painter, panel.left() + inset, panel.right() - inset, panel.top() + title_band - 4);

    auto clip = painter.clip(Rect::from_edges(panel.left(), panel.top() + title_band, panel.right(), panel.bottom() - 4));
    double y = panel.top() + title_band;
    if (pinned.empty()) {
        auto const* channel = app.model.channel(app.current_channel);
        painter.text("Nothing is pinned in #" + (channel ? channel->name : std::string()) + " yet.",
                     {panel.left() + inset, y + 18}, row_text(12.5, FontWeight::Regular, theme.muted_text, text_width));
        return;
    }
    for (auto const* message : pinned) {
        // Rows stop once the next would start within 4 of the bottom; the clip trims any last
        // partial row.
        if (y >= panel.bottom() - 4) break;
        Rect row = Rect::from_edges(panel.left() + 6, y, panel.right() - 6, y + pin_row_height - 4);
        if (hovered(app, row)) painter.fill_rounded(row, 10, theme.lift(1.0));
        auto name_style = row_text(12.5, FontWeight::Semibold, theme.text, text_width - 60);
        auto name = author_name(app, message->author);
        auto drawn = painter.text(name, {row.left() + 8, row.top() + 7}, name_style);
        // The time starts 8 past the name's drawn width, as returned by painter.text.
        painter.text(clock_time(message->ts), {row.left() + 8 + drawn.width + 8, row.top() + 9},
                     row_text(11, FontWeight::Regular, theme.muted_text));
        painter.text(summary_text(*message), {row.left() + 8, row.top() + 27},
                     ellipsized_text(12.5, theme.muted_text, row.width - 16));
        push_region(app, row, control::PinnedMessage {message->id});
        y += pin_row_height;
    }
}

} // namespace chat::views
