/*
 * Makes the RGBA test pictures and measures decoded ones. moving_picture paints a gradient with a
 * solid square placed by square_in, and square_centre reports where that square is so tests can
 * sample it. psnr compares two pictures over their colour channels, and pixel_at reads one pixel.
 * Pictures and centres both take the square's position from square_in, so they always agree.
 */
#include "synthetic_video.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace callstream_test {

namespace {

struct Square {
    std::uint32_t left;
    std::uint32_t top;
    std::uint32_t side;
};

Square square_in(std::uint32_t width, std::uint32_t height, std::uint32_t frame)
{
    std::uint32_t const side = height / 4;
    // Positions wrap modulo the free space, so the square always lies fully inside. At 320 × 240
    // the side is 60, and frame 18 puts the corner at (144, 72) and the centre at (174, 102).
    return {(8 * frame) % (width - side), (4 * frame) % (height - side), side};
}

} // namespace

std::vector<std::uint8_t> moving_picture(std::uint32_t width, std::uint32_t height, std::uint32_t frame)
{
    std::vector<std::uint8_t> rgba(std::size_t {width} * height * 4);
    Square const square = square_in(width, height, frame);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are packed with no padding, so pixel (x, y) starts at byte (y·width + x)·4.
            std::uint8_t* p = &rgba[(std::size_t {y} * width + x) * 4];
            bool const inside = x >= square.left && x < square.left + square.side && y >= square.top &&
                                y < square.top + square.side;
            if (inside) {
                p[0] = square_colour.r, p[1] = square_colour.g, p[2] = square_colour.b;
            } else {
                // The gradients stay within 40–220, 30–220 and 50–200, so no channel wraps. At x =
                // 160 of 320, red is 40 + 90 = 130.
                p[0] = static_cast<std::uint8_t>(40 + 180 * x / width);
                p[1] = static_cast<std::uint8_t>(30 + 190 * y / height);
                p[2] = static_cast<std::uint8_t>(200 - 150 * (x + y) / (width + height));
            }
            p[3] = 255;
        }
    }
    return rgba;
}

Point square_centre(std::uint32_t width, std::uint32_t height, std::uint32_t frame)
{
    Square const square = square_in(width, height, frame);
    return {square.left + square.side / 2, square.top + square.side / 2};
}

double psnr(std::span<std::uint8_t const> a, std::span<std::uint8_t const> b)
{
    assert(a.size() == b.size());
    double squared = 0;
    std::size_t samples = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Index 3 of each pixel is alpha.
        if (i % 4 == 3)
            continue;
        double const d = double(a[i]) - double(b[i]);
        squared += d * d;
        ++samples;
    }
    // Identical pictures return infinity instead of dividing by zero.
    if (squared == 0)
        return std::numeric_limits<double>::infinity();
    // A mean squared error of 65.025 gives 10·log10(65025 / 65.025) = 30 dB.
    return 10 * std::log10(255.0 * 255.0 / (squared / double(samples)));
}

Rgb pixel_at(std::span<std::uint8_t const> rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y)
{
    std::uint8_t const* p = &rgba[(std::size_t {y} * width + x) * 4];
    return {p[0], p[1], p[2]};
}

} // namespace callstream_test
