#include "media/gst_init.h"

#include <gst/gst.h>

namespace chat::media {

bool gstreamer_ready()
{
    static bool const ready = gst_init_check(nullptr, nullptr, nullptr);
    return ready;
}

} // namespace chat::media
