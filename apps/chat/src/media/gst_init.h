#pragma once

namespace chat::media {

// GStreamer is initialised once per process; the outcome is remembered.
bool gstreamer_ready();

} // namespace chat::media
