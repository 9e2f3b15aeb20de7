#pragma once

// What this machine can encode and decode: software codecs from the FFmpeg
// libraries present, hardware ones from the VA-API devices (none without a
// device).

#include "realtime/capabilities.h"

#include <cstdint>
#include <span>

namespace media::realtime {

namespace gst_impl {

// Probes the libraries and devices each time; callers keep the answer.
CodecCapabilities local_capabilities();

} // namespace gst_impl

// A VA-API profile and an entry point it offers, both as libva numbers.
struct VaProfileEntry {
    std::int32_t profile;
    std::int32_t entrypoint;
};

// The hardware halves of the capabilities that a device's profiles give.
CodecCapabilities codecs_from_va_profiles(std::span<VaProfileEntry const> entries);

} // namespace media::realtime
