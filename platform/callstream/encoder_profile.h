#pragma once

// Which FFmpeg encoder each codec uses and how it is tuned for calls.
// Internal to the coder.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "callstream/codec.h"

#include <span>
#include <utility>

namespace orvo_callstream::ffmpeg {

struct EncoderProfile {
    char const* encoder_name;
    AVPixelFormat pixel_format;
    // Private options of that encoder, set before it opens.
    std::span<std::pair<char const*, char const*> const> options;
};

EncoderProfile const& encoder_profile(CodecId codec);

// Decoders to try, in order, for a codec.
std::span<char const* const> decoder_names(CodecId codec);

} // namespace orvo_callstream::ffmpeg
