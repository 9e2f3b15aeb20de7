/*
 * Shared helpers for the coder suites. They give each codec parameter a readable test name and
 * check whether this machine can both encode and decode a codec. They also drive moving test
 * pictures through a real VideoStreamSender at a chosen offer rate. send_stream times its offers
 * with offer_instant, so a stream's timing depends only on the picture index and the rate.
 */
#include "coder_support.h"

#include "callstream/decoder.h"
#include "callstream/encoder.h"
#include "synthetic_video.h"

namespace callstream_test {

std::string codec_test_name(::testing::TestParamInfo<CodecId> const& info)
{
    switch (info.param) {
    case CodecId::H264: return "H264";
    case CodecId::HevcMain10: return "HevcMain10";
    case CodecId::Vp9: return "Vp9";
    case CodecId::Av1: return "Av1";
    }
    return "Unknown";
}

std::string missing_support(CodecId codec)
{
    std::string const name(orvo_callstream::codec_name(codec));
    if (!orvo_callstream::encoder::VideoEncoder::available(codec))
        return "this FFmpeg has no " + name + " encoder";
    // The decoder is built only to read its error, which becomes the whole answer once the encoder
    // is known to exist.
    orvo_callstream::decoder::VideoDecoder const decoder(codec);
    return decoder.error();
}

orvo_callstream::session::VideoStreamSender::Instant offer_instant(std::uint32_t index, std::uint32_t rate)
{
    auto const start = orvo_callstream::session::VideoStreamSender::Instant {} + std::chrono::hours(1);
    // The index is widened to 64 bits before the multiply. For example, index 30 at rate 20 gives
    // 1.5 s after the start.
    return start + std::chrono::nanoseconds(std::int64_t {index} * 1'000'000'000 / rate);
}

std::vector<SentFrame> send_stream(CodecId codec, std::uint32_t width, std::uint32_t height, std::uint32_t count,
                                   std::uint32_t offer_rate)
{
    orvo_callstream::session::VideoStreamSender sender(codec, width, height, 30);
    std::vector<SentFrame> sent;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto offered = sender.offer_frame(moving_picture(width, height, i), offer_instant(i, offer_rate));
        EXPECT_TRUE(offered) << "picture " << i << ": " << offered.error();
        // An offer can succeed yet hold no unit when the sender passes the picture over. Only
        // offers that produced bytes are kept, each tagged with its picture index.
        if (offered && *offered)
            sent.push_back({i, std::move(**offered)});
    }
    return sent;
}

} // namespace callstream_test
