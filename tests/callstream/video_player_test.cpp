/*
 * Checks what the VideoPlayer widget shows. It decodes the units fed to it and ignores anything
 * before a key frame. It draws the latest picture scaled to fit and centred, and it moves to a new
 * decoder when the codec changes. Units come from a real encoder of the moving picture. Each test
 * draws into a Cairo image surface and compares its pixels with the source picture within 24 per
 * channel.
 */
#include "ui/widget/video_player.h"

#include "callstream/encoder.h"
#include "coder_support.h"
#include "synthetic_video.h"

#include <gtest/gtest.h>

#include <cairo.h>

namespace {

using namespace callstream_test;
using orvo_callstream::encoder::VideoEncoder;
using orvo_ui::widget::video_player::VideoPlayer;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t width = 320, height = 240;

// A 400 × 200 canvas: a 4:3 picture fits 266⅔ × 200, centred from x = 66⅔.
struct Canvas {
    static constexpr int w = 400, h = 200;
    // The scale is 200 / 240 ≈ 0.833, so the 320-wide picture becomes about 266.67 wide and leaves
    // about 66.67 on each side.
    static constexpr double scale = double(h) / height;
    static constexpr double left = (w - width * scale) / 2;

    Canvas()
        : theme(orvo_ui::Theme::dark()), surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
          cr(cairo_create(surface)), painter(cr, theme, {double(w), double(h)})
    {
        // Painting the background first lets pixels outside the picture be checked against
        // 0x102030.
        painter.fill_rect(painter.bounds(), background);
    }
    // The context is destroyed before the surface it draws on.
    ~Canvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Rgb at(int x, int y) const
    {
        cairo_surface_flush(surface);
        auto const* data = cairo_image_surface_get_data(surface);
        // Rows are stride bytes apart, which may exceed 4·w. An ARGB32 pixel is a native-endian
        // 32-bit word with red in bits 16–23 and blue in the low byte.
        auto const v = *reinterpret_cast<std::uint32_t const*>(data + y * cairo_image_surface_get_stride(surface) + 4 * x);
        return {int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)};
    }
    // Where the picture's pixel (x, y) lands.
    Rgb at_picture(std::uint32_t x, std::uint32_t y) const { return at(int(left + (x + 0.5) * scale), int((y + 0.5) * scale)); }

    // The same colour as the {0x10, 0x20, 0x30} the tests expect off the picture.
    orvo_ui::Color const background = orvo_ui::Color::rgb(0x102030);
    orvo_ui::Theme theme;
    cairo_surface_t* surface;
    cairo_t* cr;
    orvo_ui::Painter painter;
};

void expect_near(Rgb seen, Rgb expected, char const* where)
{
    // A tolerance of 24 per channel allows for lossy coding and for scaling.
    EXPECT_NEAR(seen.r, expected.r, 24) << where;
    EXPECT_NEAR(seen.g, expected.g, 24) << where;
    EXPECT_NEAR(seen.b, expected.b, 24) << where;
}

// Units of the moving picture from a fresh encoder: the first is a key frame.
std::vector<Bytes> encode(CodecId codec, std::vector<std::uint32_t> const& pictures)
{
    // Pictures are encoded with timestamps 33·i. If the encoder cannot be made, the list comes
    // back empty, and the callers' size checks catch that.
    auto encoder = VideoEncoder::create(codec, width, height, 30);
    EXPECT_TRUE(encoder) << encoder.error();
    std::vector<Bytes> units;
    for (std::uint32_t i = 0; encoder && i < pictures.size(); ++i) {
        auto unit = encoder->encode_unit(moving_picture(width, height, pictures[i]), 33 * i);
        // The encoder may give no unit for a picture, but here every picture must give one.
        EXPECT_TRUE(unit && *unit) << "picture " << pictures[i];
        if (unit && *unit)
            units.push_back(std::move((*unit)->bytes));
    }
    return units;
}

class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto const missing = missing_support(CodecId::H264); !missing.empty())
            GTEST_SKIP() << missing;
    }
};

TEST_F(Player, ShowsAPictureFromTheFirstKeyFrameOn)
{
    auto const units = encode(CodecId::H264, {0, 1, 2});
    ASSERT_EQ(units.size(), 3u);
    VideoPlayer player;
    player.feed_encoded(CodecId::H264, units[1]);
    // A delta unit with no key frame before it, and six bytes that merely open with a start code,
    // must both leave the player without a picture.
    player.feed_encoded(CodecId::H264, Bytes {0, 0, 0, 1, 0x65, 0xff});
    EXPECT_FALSE(player.has_picture()) << "a delta frame or garbage alone made a picture";

    Canvas canvas;
    player.draw(canvas.painter, {0, 0, Canvas::w, Canvas::h});
    // The canvas centre lies where a picture would be drawn, so seeing the background there shows
    // nothing was drawn.
    expect_near(canvas.at(200, 100), {0x10, 0x20, 0x30}, "no picture draws nothing");

    player.feed_encoded(CodecId::H264, units[0]);
    EXPECT_TRUE(player.has_picture());
    // clear drops the decoded picture.
    player.clear();
    EXPECT_FALSE(player.has_picture());
}

TEST_F(Player, DrawsTheLatestPictureFittedAndCentred)
{
    // Picture 18 has the square over the picture's centre; picture 0 has it in a corner.
    auto const units = encode(CodecId::H264, {0, 18});
    ASSERT_EQ(units.size(), 2u);
    VideoPlayer player;
    // Picture 0's square lies elsewhere, so seeing the square colour at picture 18's centre shows
    // that the later picture is the one drawn.
    for (auto const& unit : units)
        player.feed_encoded(CodecId::H264, unit);
    ASSERT_TRUE(player.has_picture());

    Canvas canvas;
    player.draw(canvas.painter, {0, 0, Canvas::w, Canvas::h});
    auto const original = moving_picture(width, height, 18);
    auto const centre = square_centre(width, height, 18);
    expect_near(canvas.at_picture(centre.x, centre.y), square_colour, "the square of the latest picture");
    // Picture x 4 and 315 at row 120 land near canvas (70, 100) and (329, 100), checking that the
    // picture spans the fitted width.
    expect_near(canvas.at_picture(4, 120), pixel_at(original, width, 4, 120), "the picture's left edge");
    expect_near(canvas.at_picture(315, 120), pixel_at(original, width, 315, 120), "the picture's right edge");
    // x 30 and 370 fall in the margins outside about 66.67 to 333.33.
    expect_near(canvas.at(30, 100), {0x10, 0x20, 0x30}, "left of the picture");
    expect_near(canvas.at(370, 100), {0x10, 0x20, 0x30}, "right of the picture");
}

TEST_F(Player, StartsANewDecoderWhenTheCodecChanges)
{
    if (auto const missing = missing_support(CodecId::Vp9); !missing.empty())
        GTEST_SKIP() << missing;
    auto const h264 = encode(CodecId::H264, {0});
    auto const vp9 = encode(CodecId::Vp9, {18});
    // One check covers both encodes.
    ASSERT_EQ(h264.size() + vp9.size(), 2u);
    VideoPlayer player;
    player.feed_encoded(CodecId::H264, h264[0]);
    // The VP9 unit is a key frame from a fresh encoder, so it decodes only if the player has
    // started a VP9 decoder. Its picture must then replace the H.264 one.
    player.feed_encoded(CodecId::Vp9, vp9[0]);

    Canvas canvas;
    player.draw(canvas.painter, {0, 0, Canvas::w, Canvas::h});
    auto const centre = square_centre(width, height, 18);
    expect_near(canvas.at_picture(centre.x, centre.y), square_colour, "the VP9 picture");
}

} // namespace
