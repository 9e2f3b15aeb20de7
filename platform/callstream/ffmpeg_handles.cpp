#include "callstream/ffmpeg_handles.h"

extern "C" {
#include <libavutil/error.h>
}

namespace orvo_callstream::ffmpeg {

std::string error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

CodecContext new_context(AVCodec const* codec)
{
    static bool const quiet = (av_log_set_level(AV_LOG_FATAL), true);
    (void)quiet;
    return CodecContext(avcodec_alloc_context3(codec));
}

} // namespace orvo_callstream::ffmpeg
