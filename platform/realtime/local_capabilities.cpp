#include "realtime/local_capabilities.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <va/va.h>
#include <va/va_drm.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

namespace media::realtime {
namespace {

std::optional<VideoCodec> codec_of(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_H264: return VideoCodec::H264;
    case AV_CODEC_ID_HEVC: return VideoCodec::HevcMain10;
    case AV_CODEC_ID_VP9: return VideoCodec::Vp9;
    case AV_CODEC_ID_AV1: return VideoCodec::Av1;
    default: return std::nullopt;
    }
}

// FFmpeg's own AV1 decoder only drives hardware decoders; software AV1
// decoding needs one of the library wrappers.
bool decodes_in_software(AVCodec const& codec)
{
    if (codec.capabilities & AV_CODEC_CAP_HARDWARE)
        return false;
    if (codec.id == AV_CODEC_ID_AV1)
        return std::string_view(codec.name) == "libdav1d" || std::string_view(codec.name) == "libaom-av1";
    return true;
}

void add_software_codecs(CodecCapabilities& caps)
{
    void* cursor = nullptr;
    while (auto const* codec = av_codec_iterate(&cursor)) {
        if (codec->type != AVMEDIA_TYPE_VIDEO || (codec->capabilities & AV_CODEC_CAP_HARDWARE))
            continue;
        auto const ours = codec_of(codec->id);
        if (!ours)
            continue;
        if (av_codec_is_decoder(codec) && decodes_in_software(*codec))
            caps.software_decode.push_back(*ours);
        else if (av_codec_is_encoder(codec))
            caps.software_encode.push_back(*ours);
    }
}

std::vector<VaProfileEntry> va_profiles_of(VADisplay display)
{
    std::vector<VaProfileEntry> entries;
    std::vector<VAProfile> profiles(static_cast<std::size_t>(std::max(vaMaxNumProfiles(display), 0)));
    int profile_count = 0;
    if (vaQueryConfigProfiles(display, profiles.data(), &profile_count) != VA_STATUS_SUCCESS)
        return entries;
    std::vector<VAEntrypoint> points(static_cast<std::size_t>(std::max(vaMaxNumEntrypoints(display), 0)));
    for (int i = 0; i < profile_count; ++i) {
        int point_count = 0;
        if (vaQueryConfigEntrypoints(display, profiles[i], points.data(), &point_count) != VA_STATUS_SUCCESS)
            continue;
        for (int k = 0; k < point_count; ++k)
            entries.push_back({profiles[i], points[k]});
    }
    return entries;
}

void silence(void*, char const*) {}

void add_hardware_codecs(CodecCapabilities& caps)
{
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) != 0)
            continue;
        int const fd = open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (VADisplay display = vaGetDisplayDRM(fd)) {
            vaSetInfoCallback(display, silence, nullptr);
            vaSetErrorCallback(display, silence, nullptr);
            int major = 0;
            int minor = 0;
            if (vaInitialize(display, &major, &minor) == VA_STATUS_SUCCESS) {
                auto const found = codecs_from_va_profiles(va_profiles_of(display));
                caps.hardware_decode.insert(caps.hardware_decode.end(), found.hardware_decode.begin(),
                                            found.hardware_decode.end());
                caps.hardware_encode.insert(caps.hardware_encode.end(), found.hardware_encode.begin(),
                                            found.hardware_encode.end());
            }
            vaTerminate(display);
        }
        close(fd);
    }
}

} // namespace

CodecCapabilities codecs_from_va_profiles(std::span<VaProfileEntry const> entries)
{
    CodecCapabilities caps;
    for (auto const& entry : entries) {
        std::optional<VideoCodec> codec;
        switch (entry.profile) {
        case VAProfileH264ConstrainedBaseline:
        case VAProfileH264Main:
        case VAProfileH264High: codec = VideoCodec::H264; break;
        case VAProfileHEVCMain10: codec = VideoCodec::HevcMain10; break;
        case VAProfileVP9Profile0: codec = VideoCodec::Vp9; break;
        case VAProfileAV1Profile0: codec = VideoCodec::Av1; break;
        default: break;
        }
        if (!codec)
            continue;
        if (entry.entrypoint == VAEntrypointVLD)
            caps.hardware_decode.push_back(*codec);
        else if (entry.entrypoint == VAEntrypointEncSlice || entry.entrypoint == VAEntrypointEncSliceLP)
            caps.hardware_encode.push_back(*codec);
    }
    caps.hardware_decode = make_codec_set(std::move(caps.hardware_decode));
    caps.hardware_encode = make_codec_set(std::move(caps.hardware_encode));
    return caps;
}

namespace gst_impl {

CodecCapabilities local_capabilities()
{
    CodecCapabilities caps;
    add_software_codecs(caps);
    add_hardware_codecs(caps);
    caps.software_decode = make_codec_set(std::move(caps.software_decode));
    caps.software_encode = make_codec_set(std::move(caps.software_encode));
    caps.hardware_decode = make_codec_set(std::move(caps.hardware_decode));
    caps.hardware_encode = make_codec_set(std::move(caps.hardware_encode));
    return caps;
}

} // namespace gst_impl
} // namespace media::realtime
