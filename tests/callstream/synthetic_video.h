#pragma once

// Test pictures for the video coder: smooth colour gradients (what a camera
// sees) with a solid square that moves 8 pixels right and 4 down per frame.

#include <cstdint>
#include <span>
#include <vector>

namespace callstream_test {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// The moving square's colour; its top-left corner in frame i is (8i, 4i)
// modulo the picture's size, and its side is a quarter of the height.
inline constexpr Rgb square_colour {220, 40, 60};

struct Point {
    std::uint32_t x;
    std::uint32_t y;
};

std::vector<std::uint8_t> moving_picture(std::uint32_t width, std::uint32_t height, std::uint32_t frame);
// The square's centre in frame `frame`.
Point square_centre(std::uint32_t width, std::uint32_t height, std::uint32_t frame);

// Peak signal-to-noise ratio over the R, G and B of two same-sized RGBA
// pictures, in dB; alpha is left out.
double psnr(std::span<std::uint8_t const> a, std::span<std::uint8_t const> b);

Rgb pixel_at(std::span<std::uint8_t const> rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y);

} // namespace callstream_test
