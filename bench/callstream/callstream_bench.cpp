// The call-video coder at camera size (640×480, 30 fps): the time to encode
// one picture of a moving test picture per codec (key frames every 2 s
// included, as in a call), and the time to decode one unit of such a stream.
// The counter unit_bytes is the mean encoded size.

#include "callstream/decoder.h"
#include "callstream/encoder.h"
#include "synthetic_video.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using orvo_callstream::CodecId;
using orvo_callstream::decoder::VideoDecoder;
using orvo_callstream::encoder::VideoEncoder;

constexpr std::uint32_t width = 640, height = 480, frame_rate = 30;
// Two seconds of pictures: one key frame per loop through them.
constexpr std::uint32_t clip_length = 2 * frame_rate;

std::vector<std::vector<std::uint8_t>> const& clip()
{
    static auto const pictures = [] {
        std::vector<std::vector<std::uint8_t>> out;
        for (std::uint32_t i = 0; i < clip_length; ++i)
            out.push_back(callstream_test::moving_picture(width, height, i));
        return out;
    }();
    return pictures;
}

void Encode(benchmark::State& state, CodecId codec)
{
    auto encoder = VideoEncoder::create(codec, width, height, frame_rate);
    if (!encoder) {
        state.SkipWithError(encoder.error().c_str());
        return;
    }
    std::uint64_t picture = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto unit = encoder->encode_unit(clip()[picture % clip_length], picture * 1000 / frame_rate);
        if (!unit) {
            state.SkipWithError(unit.error().c_str());
            return;
        }
        if (*unit)
            bytes += (*unit)->bytes.size();
        ++picture;
    }
    state.counters["unit_bytes"] = benchmark::Counter(double(bytes) / double(picture));
}

void Decode(benchmark::State& state, CodecId codec)
{
    auto encoder = VideoEncoder::create(codec, width, height, frame_rate);
    VideoDecoder decoder(codec);
    if (!encoder || !decoder.error().empty()) {
        state.SkipWithError(encoder ? decoder.error().c_str() : encoder.error().c_str());
        return;
    }
    // The clip starts with a key frame, so playing it in a loop always decodes.
    std::vector<std::vector<std::uint8_t>> units;
    for (std::uint32_t i = 0; i < clip_length; ++i) {
        auto unit = encoder->encode_unit(clip()[i], std::uint64_t {i} * 1000 / frame_rate);
        if (unit && *unit)
            units.push_back(std::move((*unit)->bytes));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        auto frame = decoder.decode(units[next]);
        if (!frame) {
            state.SkipWithError("a unit did not decode");
            return;
        }
        benchmark::DoNotOptimize(frame->pixels.data());
        next = (next + 1) % units.size();
    }
}

struct Named {
    char const* name;
    CodecId codec;
};
constexpr Named codecs[] = {
    {"H264", CodecId::H264}, {"HevcMain10", CodecId::HevcMain10}, {"Vp9", CodecId::Vp9}, {"Av1", CodecId::Av1}};

int const registered = [] {
    for (auto const& c : codecs) {
        benchmark::RegisterBenchmark((std::string("Encode640x480/") + c.name).c_str(), Encode, c.codec)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Decode640x480/") + c.name).c_str(), Decode, c.codec)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
