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

} // namespace orvo_callstream::ffmpeg
