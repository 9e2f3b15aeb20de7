#pragma once

// Owning handles for the FFmpeg objects the coder uses. Internal: public
// headers of this module never include FFmpeg.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace orvo_callstream::ffmpeg {

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleContextFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using ScaleContext = std::unique_ptr<SwsContext, ScaleContextFree>;

// FFmpeg's text for an error code, e.g. "Invalid data found when processing input".
std::string error_text(int code);

// A codec context for `codec`. The coder reports every failure through its own
// results, so FFmpeg's own log (encoder statistics, decoder complaints about
// damaged input) is silenced first.
CodecContext new_context(AVCodec const* codec);

} // namespace orvo_callstream::ffmpeg
