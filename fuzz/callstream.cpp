// Fuzzes the surface-frame decoder and the video stream receiver behind it.
// The input is a sequence of messages, each a 2-byte little-endian length and
// that many bytes (the last takes whatever is left). Every message either is
// refused or decodes to a frame that encodes back to exactly its bytes; the
// receiver takes them in order, and every picture it gives is whole.
#include "callstream/stream_receiver.h"
#include "callstream/surface_frame.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using orvo_callstream::stream::SurfaceFrame;
    orvo_callstream::session::VideoStreamReceiver receiver;
    std::span<std::uint8_t const> rest(data, size);
    while (!rest.empty()) {
        std::size_t length = rest.size();
        if (rest.size() >= 2) {
            length = std::min<std::size_t>(rest[0] | rest[1] << 8, rest.size() - 2);
            rest = rest.subspan(2);
        }
        auto const message = rest.first(length);
        rest = rest.subspan(length);

        if (auto frame = SurfaceFrame::decode(message)) {
            auto const encoded = frame->encode();
            if (!encoded || !std::equal(encoded->begin(), encoded->end(), message.begin(), message.end()))
                std::abort();
        }
        for (auto const& picture : receiver.push(message)) {
            if (picture.width == 0 || picture.height == 0 ||
                picture.pixels.size() != std::size_t {picture.width} * picture.height * 4)
                std::abort();
        }
    }
    return 0;
}
