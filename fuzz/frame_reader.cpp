// Fuzzes the incremental frame reader: the first input byte picks how the rest
// is cut into chunks; reading chunk by chunk must give exactly what reading
// the whole input at once gives, and every frame must be within the limits.
#include "wire_frame/reader.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr wire_frame::FrameLimits limits{70'000};

struct Outcome {
    std::vector<std::vector<std::uint8_t>> frames;
    std::optional<wire_frame::FrameError> error;
};

Outcome read_all(std::span<std::uint8_t const> input, std::size_t chunk)
{
    Outcome out;
    wire_frame::FrameReader reader(limits);
    while (!input.empty() && !out.error) {
        auto const take = std::min(chunk, input.size());
        out.error = reader.feed(input.first(take), [&](std::vector<std::uint8_t>&& frame) {
            if (frame.empty() || frame.size() > limits.max_payload) std::abort();
            out.frames.push_back(std::move(frame));
            return true;
        });
        input = input.subspan(take);
    }
    if (!out.error) out.error = reader.finish();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0) return 0;
    std::size_t const chunk = data[0] % 16 + 1;
    auto const input = std::span(data + 1, size - 1);
    auto const whole = read_all(input, input.size() + 1);
    auto const pieces = read_all(input, chunk);
    if (whole.frames != pieces.frames || whole.error != pieces.error) std::abort();
    return 0;
}
