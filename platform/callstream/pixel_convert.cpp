#include "callstream/pixel_convert.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <string>
#include <type_traits>

namespace orvo_callstream::ffmpeg {
namespace {

// Same-size conversions only change the pixel format; bilinear filtering
// gives chroma subsampling a proper average.
constexpr int scale_flags = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;

// FFmpeg copies these fields from the bitstream, so they may hold values no
// enumerator names; read them as the integers they are.
template <class Enum>
int raw_value(Enum const& field)
{
    std::underlying_type_t<Enum> value;
    std::memcpy(&value, &field, sizeof value);
    return static_cast<int>(value);
}

int coefficients_for(int space)
{
    switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_ITU601;
    }
}

} // namespace

base::Result<RgbaToPicture> RgbaToPicture::create(int width, int height, AVPixelFormat format)
{
    ScaleContext context(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, format, scale_flags,
                                        nullptr, nullptr, nullptr));
    if (!context)
        return base::error(std::string("cannot convert RGBA to ") + av_get_pix_fmt_name(format));
    int const* table = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(context.get(), table, 1, table, 0, 0, 1 << 16, 1 << 16);
    return RgbaToPicture(std::move(context), width);
}

void RgbaToPicture::convert(std::span<std::uint8_t const> rgba, AVFrame& picture) const
{
    std::uint8_t const* source[] = {rgba.data()};
    int const source_stride[] = {m_width * 4};
    sws_scale(m_context.get(), source, source_stride, 0, picture.height, picture.data, picture.linesize);
}

base::Result<std::vector<std::uint8_t>> PictureToRgba::convert(AVFrame const& picture)
{
    auto const format = static_cast<AVPixelFormat>(picture.format);
    SwsContext* context = sws_getCachedContext(m_context.release(), picture.width, picture.height, format,
                                               picture.width, picture.height, AV_PIX_FMT_RGBA, scale_flags,
                                               nullptr, nullptr, nullptr);
    m_context.reset(context);
    if (!context) {
        char const* name = av_get_pix_fmt_name(format);
        return base::error(std::string("cannot convert ") + (name ? name : "an unknown pixel format") + " to RGBA");
    }
    int const* table = sws_getCoefficients(coefficients_for(raw_value(picture.colorspace)));
    int const full_range = raw_value(picture.color_range) == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(context, table, full_range, table, 1, 0, 1 << 16, 1 << 16);

    std::size_t const stride = static_cast<std::size_t>(picture.width) * 4;
    std::vector<std::uint8_t> rgba(stride * static_cast<std::size_t>(picture.height));
    std::uint8_t* target[] = {rgba.data()};
    int const target_stride[] = {static_cast<int>(stride)};
    sws_scale(context, picture.data, picture.linesize, 0, picture.height, target, target_stride);
    return rgba;
}

} // namespace orvo_callstream::ffmpeg
