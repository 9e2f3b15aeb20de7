#include "realtime/capabilities.h"
#include "realtime/local_capabilities.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <va/va.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace media::realtime;

TEST(CodecLabels, MapBothWaysAndSkipTheUnknown)
{
    EXPECT_EQ(CodecCapabilities::labels({VideoCodec::H264, VideoCodec::HevcMain10, VideoCodec::Vp9, VideoCodec::Av1}),
              (std::vector<std::string>{"h264", "hevc-main10", "vp9", "av1"}));
    for (auto const* text : {"h264", "hevc-main10", "vp9", "av1"})
        EXPECT_EQ(label(*codec_for_label(text)), text);
    EXPECT_FALSE(codec_for_label("hevc"));
    EXPECT_FALSE(codec_for_label("H264"));
    EXPECT_EQ(make_codec_set({VideoCodec::Av1, VideoCodec::H264, VideoCodec::Av1}),
              (CodecSet{VideoCodec::H264, VideoCodec::Av1}));
}

TEST(Negotiate, PicksACodecEveryPeerDecodes)
{
    using enum VideoCodec;
    CodecCapabilities const sw_all{{}, {H264, HevcMain10, Vp9, Av1}, {}, {H264, Vp9, Av1}};
    CodecCapabilities const hw_av1{{Av1}, {H264}, {}, {}};
    CodecCapabilities const vp9_only{{}, {Vp9}, {}, {}};
    CodecCapabilities const nothing{};
    CodecCapabilities const hw_encoder{{}, {}, {HevcMain10}, {H264}};
    struct Case {
        char const* name;
        CodecCapabilities local;
        std::vector<CodecCapabilities> peers;
        std::optional<VideoCodec> chosen;
    };
    Case const cases[] = {
        {"alone: cheapest software encoder", sw_all, {}, H264},
        {"legacy peer", sw_all, {CodecCapabilities::legacy_peer()}, H264},
        {"a peer decodes AV1 in hardware", sw_all, {hw_av1}, Av1},
        {"hardware for one, software for the other", sw_all, {hw_av1, sw_all}, Av1},
        {"only VP9 in common", sw_all, {vp9_only, sw_all}, Vp9},
        {"no codec in common", sw_all, {vp9_only, CodecCapabilities::legacy_peer()}, std::nullopt},
        {"a peer decodes nothing", sw_all, {nothing}, std::nullopt},
        {"nothing to encode with", nothing, {sw_all}, std::nullopt},
        {"local hardware encoder wins a tie", hw_encoder, {sw_all}, HevcMain10},
    };
    for (auto const& c : cases)
        EXPECT_EQ(negotiate(c.local, c.peers), c.chosen) << c.name;
}

TEST(VaProfiles, DecodeAndEncodeEntryPointsMapToCodecs)
{
    VaProfileEntry const entries[] = {
        {VAProfileH264High, VAEntrypointVLD},
        {VAProfileH264Main, VAEntrypointVLD},
        {VAProfileH264Main, VAEntrypointEncSliceLP},
        {VAProfileHEVCMain, VAEntrypointVLD}, // 8-bit only: not what the label promises
        {VAProfileHEVCMain10, VAEntrypointVLD},
        {VAProfileVP9Profile0, VAEntrypointVLD},
        {VAProfileVP9Profile2, VAEntrypointVLD},
        {VAProfileAV1Profile0, VAEntrypointEncSlice},
        {VAProfileJPEGBaseline, VAEntrypointVLD},
        {VAProfileVP9Profile0, VAEntrypointVideoProc},
    };
    auto const caps = codecs_from_va_profiles(entries);
    EXPECT_EQ(caps.hardware_decode, (CodecSet{VideoCodec::H264, VideoCodec::HevcMain10, VideoCodec::Vp9}));
    EXPECT_EQ(caps.hardware_encode, (CodecSet{VideoCodec::H264, VideoCodec::Av1}));
    EXPECT_TRUE(caps.software_decode.empty());
}

TEST(LocalCapabilities, MatchWhatThisMachineHas)
{
    auto const caps = gst_impl::local_capabilities();
    // Software decoding follows the FFmpeg build: H.264 is in every build.
    EXPECT_NE(std::find(caps.software_decode.begin(), caps.software_decode.end(), VideoCodec::H264),
              caps.software_decode.end());
    EXPECT_EQ(caps.software_decode.empty(), avcodec_find_decoder(AV_CODEC_ID_H264) == nullptr);
    EXPECT_EQ(make_codec_set(caps.software_decode), caps.software_decode);
    std::error_code ec;
    if (!std::filesystem::exists("/dev/dri", ec)) {
        EXPECT_TRUE(caps.hardware_decode.empty());
        EXPECT_TRUE(caps.hardware_encode.empty());
    }
}

} // namespace
