/*
 * Draws the full-window image viewer for the message in app.image_viewer.msg. fit_image scales the
 * picture down, never up, into the area below the top bar. draw_image_viewer dims the window and
 * paints either the image from app.image_store or a loading or failure note. It lays out the Open,
 * Save and close buttons leftwards from the right margin, and a caption that stops before them.
 * When the message or its image attachment cannot be found, the viewer state is reset instead.
 */
#include "app/views/image_viewer.h"

#include "app/chat_app.h"
#include "app/views/attachment_card_rules.h"
#include "app/views/frame.h"
#include "app/views/text_styles.h"
#include "ui/image/image_store.h"
#include "ui/widget/button.h"

#include <algorithm>

namespace chat::views {

using orvo_ui::Rect;

namespace {

constexpr double margin = 32;
constexpr double bar_height = 52; // name and buttons along the top

} // namespace

Rect fit_image(double width, double height, Rect const& area)
{
    // A picture or area with no size yields an empty rect at the area's centre.
    if (width < 1 || height < 1 || area.width <= 0 || area.height <= 0) return {area.center().x, area.center().y, 0, 0};
    // Capping at 1.0 stops upscaling: a 2000 by 1000 picture in an 800 by 600 area gets scale 0.4
    // and comes out 800 by 400, centred; a 100 by 50 picture stays 100 by 50.
    double scale = std::min({area.width / width, area.height / height, 1.0});
    double w = width * scale, h = height * scale;
    return {area.center().x - w / 2, area.center().y - h / 2, w, h};
}

void draw_image_viewer(ChatApp& app, orvo_ui::Painter& painter)
{
    if (!app.image_viewer.msg) return;
    push_region(app, app.window_bounds, control::Dismiss {});
    auto const* message = app.model.message(*app.image_viewer.msg);
    auto const* image = message && message->attachment ? std::get_if<ImageAttachment>(&*message->attachment) : nullptr;
    // The Dismiss region is already recorded at this point; clearing app.image_viewer closes the
    // viewer for later frames.
    if (!image) {
        app.image_viewer = {};
        return;
    }
    auto const& W = app.window_bounds;
    painter.fill_rect(W, orvo_ui::Color::black(0.86));
    // The bar's caption and buttons sit over the rail and the header: darker there, so none of it shows through.
    painter.fill_rect(Rect::from_edges(W.left(), W.top(), W.right(), W.top() + bar_height + 8), orvo_ui::Color::black(0.6));

    Rect area = Rect::from_edges(W.left() + margin, W.top() + bar_height + 8, W.right() - margin, W.bottom() - margin);
    auto lookup = app.image_store.get(attachment_source(image->blob));
    double width = image->w, height = image->h;
    // Once the image is loaded, its decoded size replaces the size stored on the attachment.
    if (lookup.image) width = lookup.image->width, height = lookup.image->height;
    Rect picture = fit_image(width, height, area);
    if (lookup.state == orvo_ui::image_store::ImageState::Ready && lookup.image)
        orvo_ui::image_store::paint_image_cover(painter, *lookup.image, picture, 6);
    else
        painter.text_centered(lookup.state == orvo_ui::image_store::ImageState::Failed ? "Image unavailable" : "Loading image…",
                              area, ellipsized_text(14, orvo_ui::Color::white(0.8)));
    push_region(app, picture, control::ImageViewerImage {});

    using orvo_ui::widget::button::Button;
    orvo_ui::widget::button::ButtonStyle style {.radius = 8, .text_size = 13};
    // With a 52-high bar and 32-high buttons, the buttons' top lands 14 below the window's top.
    double const button_h = 32, top = W.top() + (bar_height - button_h) / 2 + 4;
    double close_w = button_h;
    Rect close {W.right() - margin - close_w, top, close_w, button_h};
    double save_w = Button::preferred_width(painter, "Save to Downloads", style);
    Rect save {close.left() - 8 - save_w, top, save_w, button_h};
    double open_w = Button::preferred_width(painter, "Open", style);
    Rect open {save.left() - 8 - open_w, top, open_w, button_h};
    style.hovered = hovered(app, open);
    Button::paint(painter, open, "Open", style);
    style.hovered = hovered(app, save);
    Button::paint(painter, save, "Save to Downloads", style);
    style.hovered = hovered(app, close);
    Button::paint(painter, close, "✕", style);
    push_region(app, open, control::OpenAttachment {message->id});
    push_region(app, save, control::SaveAttachment {message->id});
    push_region(app, close, control::Dismiss {});

    auto caption = image->name + "  ·  " + caption_detail(*message->attachment);
    // The caption's width is kept at least 20 even when the buttons leave less room before Open.
    painter.text(caption, {W.left() + margin, top + 7},
                 ellipsized_text(14, orvo_ui::Color::white(0.92), std::max(open.left() - 16 - W.left() - margin, 20.0)));
}

} // namespace chat::views
