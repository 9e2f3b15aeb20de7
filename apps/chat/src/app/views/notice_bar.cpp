/*
 * Draws the deletion notice from app.undo.notice as a pill centred over the composer, 10 above it,
 * until the notice's `until` time passes. Its Undo area records an UndoLast region.
 */
#include "app/views/notice_bar.h"

#include "app/chat_app.h"
#include "app/views/text_styles.h"
#include "ui/paint/surface.h"

namespace chat::views {

void draw_deletion_notice(ChatApp& app, orvo_ui::Painter& painter, orvo_ui::Rect const& composer,
                          std::chrono::steady_clock::time_point now)
{
    auto const& notice = app.undo.notice;
    if (!notice || now >= notice->until || composer.empty()) return;
    auto const& theme = painter.theme();
    auto text_style = wrapped_text(13, theme.text);
    auto undo_style = wrapped_text(13, theme.accent);
    undo_style.weight = orvo_ui::FontWeight::Semibold;
    std::string const text = notice->text + "  ·";
    auto const text_size = painter.measure(text, text_style);
    auto const undo_size = painter.measure("Undo", undo_style);
    double const height = 34;
    // Width is the measured text plus Undo plus padding: text 200 and Undo 30 give 16 + 200 + 8 +
    // 30 + 16 = 270.
    double const width = 16 + text_size.width + 8 + undo_size.width + 16;
    orvo_ui::Rect pill {composer.center().x - width / 2, composer.top() - 10 - height, width, height};
    orvo_ui::surface::shadow(painter, pill, 10, {.blur = 14, .offset_y = 3});
    orvo_ui::surface::card(painter, pill, 10);
    double const y = pill.center().y;
    painter.text(text, {pill.left() + 16, y - text_size.height / 2}, text_style);
    // The Undo box starts 2 past the text and is 12 wider than the word, which is centred in it.
    orvo_ui::Rect undo {pill.left() + 16 + text_size.width + 2, pill.top() + 4, undo_size.width + 12, height - 8};
    if (hovered(app, undo)) painter.fill_rounded(undo, 6, theme.lift(1.0));
    painter.text_centered("Undo", undo, undo_style);
    push_region(app, undo, control::UndoLast {});
}

} // namespace chat::views
