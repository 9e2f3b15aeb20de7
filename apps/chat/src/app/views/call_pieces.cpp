/*
 * Paints the parts a call view is built from: participant tiles, the name-and-microphone caption
 * pill, the camera-off cover for the local picture and the call buttons. Incoming camera and
 * screen frames become paintable images through per-user caches held on the app's call overlay,
 * rebuilt only when a frame's id changes, so repeated paints of one frame reuse one image. A tile
 * looks its person up in the app's model and falls back from video to an avatar with a caption. It
 * then layers the speaking ring, caption pill, share badge and outline on top, in that order.
 */
#include "app/views/call_pieces.h"

#include "app/chat_app.h"
#include "app/views/frame.h"
#include "ui/image/image_store.h"
#include "ui/widget/avatar.h"
#include "ui/widget/button.h"

#include <algorithm>

namespace chat::views {

using orvo_ui::Painter;
using orvo_ui::Rect;

namespace {

// Bounds are logical here (the framework scales the context), so z is 1.
constexpr double z = 1.0;

// Returns the cached image for the user's latest frame, or null when there is none. Any miss (no
// frame, a frame without pixel data, or a failed conversion) also erases the user's cache entry,
// so an old picture is not returned after video stops. The pointer refers into the map entry and
// must not be used once that entry is erased.
orvo_ui::image_store::DecodedImage const* picture_of(std::map<std::string, FramePicture, std::less<>>& cache,
                                                     media::PerSender<media::VideoImage> const& frames,
                                                     std::string const& user)
{
    auto const frame = frames.find(user);
    if (frame == frames.end() || !frame->second.rgba) {
        cache.erase(user);
        return nullptr;
    }
    auto& cached = cache[user];
    // A new frame id, or an entry whose image has no surface, triggers conversion. The stride is
    // width × 4 bytes of packed RGBA, so a 640-wide frame gives 2560-byte rows.
    if (cached.id != frame->second.id || !cached.image.surface) {
        auto const& f = frame->second;
        auto made = orvo_ui::image_store::DecodedImage::from_rgba(int(f.width), int(f.height), std::size_t(f.width) * 4,
                                                                 *f.rgba);
        if (!made) {
            cache.erase(user);
            return nullptr;
        }
        cached = {f.id, std::move(made).value()};
    }
    return &cached.image;
}

// This is a linear search by id. The pointer refers into the model's people vector and is only
// good while that vector is unchanged.
Person const* person_in_model(ChatApp const& app, std::string_view user)
{
    auto const& people = app.model.people;
    auto const it = std::find_if(people.begin(), people.end(), [&](Person const& p) { return p.id == user; });
    return it == people.end() ? nullptr : &*it;
}

void draw_avatar(Painter& painter, Person const& person, orvo_ui::Point centre, double radius)
{
    // A negative colour index is clamped to 0 before the unsigned conversion, so it cannot wrap to
    // a huge index.
    orvo_ui::widget::avatar::Avatar avatar {person.initials, std::size_t(std::max<std::int64_t>(person.color_index, 0)),
                                            std::nullopt, painter.theme().tile_surface};
    avatar.draw(painter, centre, radius);
}

// An avatar of `diameter` with a caption under it, the pair centred in `r`.
void avatar_with_caption(Painter& painter, Person const& person, double diameter, std::string_view caption,
                         double caption_size, Rect r)
{
    auto const& theme = painter.theme();
    orvo_ui::TextStyle style {caption_size, orvo_ui::FontWeight::Regular, theme.muted_text};
    auto const text = painter.measure(caption, style);
    // The total height is the avatar, one theme gap and the caption. Centring it means a 40
    // avatar, 8 gap and 16 caption run from 32 above the rectangle's centre to 32 below it.
    double const total = diameter + theme.metrics.gap + text.height;
    double const top = r.center().y - total / 2;
    draw_avatar(painter, person, {r.center().x, top + diameter / 2}, diameter / 2);
    painter.text(caption, {r.center().x - text.width / 2, top + diameter + theme.metrics.gap}, style);
}

void share_badge(Painter& painter, Rect tile)
{
    auto const& theme = painter.theme();
    // The badge is 20 × 20 and sits 4 in from the tile's top-right corner. The white screen glyph
    // and its stand are drawn over the accent fill.
    Rect const badge {tile.right() - 4 - 20, tile.top() + 4, 20, 20};
    painter.fill_rounded(badge, 6, theme.accent);
    auto const white = orvo_ui::Color::white();
    Rect const screen {badge.center().x - 6, badge.top() + 4.5, 12, 9};
    painter.stroke_rounded(screen, 1.5, 1.2, white);
    painter.fill_rect({badge.center().x - 3, screen.bottom() + 1, 6, 1.5}, white);
}

} // namespace

orvo_ui::image_store::DecodedImage const* camera_picture(ChatApp& app, std::string const& user)
{
    return picture_of(app.call_overlay.camera_pictures, app.call.video.camera_frames, user);
}

orvo_ui::image_store::DecodedImage const* screen_picture(ChatApp& app, std::string const& user)
{
    return picture_of(app.call_overlay.screen_pictures, app.call.video.screen_frames, user);
}

void paint_caption_pill(Painter& painter, std::string_view name, bool muted, Rect tile)
{
    auto const& theme = painter.theme();
    double const p = theme.metrics.padding_unit;
    // The mute state appears as an icon before the name, followed by two spaces.
    std::string text = muted ? "🔇" : "🎤";
    text += "  ";
    text += name;
    orvo_ui::TextStyle style {12, orvo_ui::FontWeight::Regular, theme.text};
    // The pill width is the text width plus padding_unit + 2 on each side, matching the text's
    // left offset below.
    double const width = painter.measure(text, style).width + 2 * (p + 2);
    double const height = theme.metrics.line_height;
    Rect const pill {tile.left() + p, tile.bottom() - p - height, width, height};
    auto const fill = orvo_ui::Color::black(150.0 / 255.0);
    painter.fill_rounded(pill, 8, fill);
    // The pill sits on video of any colour: its own fill is the background that counts.
    auto const backdrop = orvo_ui::composite(fill, theme.tile_surface);
    // The text colour is adjusted to a 4.5 contrast ratio against the pill's translucent black
    // composited over the tile surface. Muted pills start from the alert colour.
    style.color = orvo_ui::adjust_for_contrast(muted ? theme.alert : theme.text, backdrop, 4.5);
    // The clip object lives until the function returns, keeping the text inside the rounded pill.
    auto clip = painter.clip(pill, 8);
    double const text_height = painter.measure(text, style).height;
    painter.text(text, {pill.left() + p + 2, pill.center().y - text_height / 2}, style);
}

void paint_camera_off_cover(ChatApp const& app, Painter& painter, Rect r, double radius)
{
    auto const& theme = painter.theme();
    painter.fill_rounded(r, radius, theme.tile_surface);
    // This default comes from the local identity, with initials "Y" and colour 0, for when the
    // model does not list the local user.
    Person local {app.local_identity.id, app.local_identity.name, "Y", 0};
    if (auto const* known = person_in_model(app, app.local_identity.id)) local = *known;
    // The avatar is 20% of the cover's height, held between 22 and 52; a 150-high cover gives 30.
    double const diameter = std::clamp(0.2 * r.height, 22 * z, 52 * z);
    auto clip = painter.clip(r, radius);
    avatar_with_caption(painter, local, diameter, "Camera off", 12, r);
}

void paint_call_tile(ChatApp& app, Painter& painter, CallTile const& tile, Rect r)
{
    auto const& theme = painter.theme();
    painter.fill_rounded(r, 14, theme.tile_surface);
    auto const* person = person_in_model(app, tile.user);
    // Video takes precedence over the avatar. With neither a picture nor a model entry, only the
    // plain surface is drawn.
    if (auto const* picture = camera_picture(app, tile.user)) {
        orvo_ui::image_store::paint_image_cover(painter, *picture, r, 14);
    } else if (person) {
        // The avatar is 22% of the tile height, between 16 and 46. A 100-high tile gives 22 and a
        // 300-high one gives 46.
        double const diameter = std::clamp(0.22 * r.height, 16 * z, 46 * z);
        auto clip = painter.clip(r, 14);
        avatar_with_caption(painter, *person, diameter, tile.audio_only ? "Camera off" : "No video", 11.5, r);
    }
    // The speaking ring is skipped on a tile showing nothing. The second camera_picture lookup
    // reuses the cached image while the frame id is unchanged.
    if (tile.speaking && (person || camera_picture(app, tile.user))) painter.stroke_rounded(r, 14, 2.5, theme.accent);
    // People missing from the model get an empty name, so their pill shows only the microphone
    // icon.
    paint_caption_pill(painter, person ? display_name_for(tile.user, app.local_identity, app.model.people) : "",
                       tile.muted, r);
    if (tile.sharing) share_badge(painter, r);
    // The hairline is stroked last so it lies over the video, ring and pill.
    painter.stroke_rounded(r, 14, 1, theme.hairline_on(26));
}

void paint_call_button(ChatApp& app, Painter& painter, Rect r, CallButton const& button)
{
    orvo_ui::widget::button::ButtonStyle style;
    style.radius = 9;
    style.text_size = 13;
    // Hover is decided by comparing the app's hovered control with this button's control.
    style.hovered = app.hovered_call_control == button.control;
    style.disabled = !button.enabled;
    // Only the leave control gets the danger style.
    style.danger = std::holds_alternative<control::CallLeave>(button.control);
    style.selected = button.active;
    if (button.label.empty()) style.icon = button.icon;
    orvo_ui::widget::button::Button::paint(painter, r, button.label, style);
    // Disabled buttons record no region, so they have no clickable area.
    if (button.enabled) push_region(app, r, button.control);
}

} // namespace chat::views
