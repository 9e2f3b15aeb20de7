#pragma once

// RGBA pictures to and from the YUV pictures codecs work in, through
// libswscale. Internal to the coder. Both directions use BT.601 limited range
// unless a decoded picture says otherwise.

#include "base/result.h"
#include "callstream/ffmpeg_handles.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvo_callstream::ffmpeg {

class RgbaToPicture {
public:
    static base::Result<RgbaToPicture> create(int width, int height, AVPixelFormat format);

    // `rgba` holds exactly width × height × 4 bytes, rows packed; `picture` is a
    // writable frame of the size and format this converter was made for.
    void convert(std::span<std::uint8_t const> rgba, AVFrame& picture) const;

private:
    RgbaToPicture(ScaleContext context, int width) : m_context(std::move(context)), m_width(width) {}

    ScaleContext m_context;
    int m_width;
};

class PictureToRgba {
public:
    // Packed RGBA rows of the picture's size, opaque; an error for a picture
    // libswscale cannot read.
    base::Result<std::vector<std::uint8_t>> convert(AVFrame const& picture);

private:
    ScaleContext m_context;
};

} // namespace orvo_callstream::ffmpeg
