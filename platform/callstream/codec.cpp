#include "callstream/codec.h"

namespace orvo_callstream {

std::optional<CodecId> codec_from_number(std::uint32_t number)
{
    if (number > static_cast<std::uint32_t>(CodecId::Av1))
        return std::nullopt;
    return static_cast<CodecId>(number);
}

std::string_view codec_name(CodecId codec)
{
    switch (codec) {
    case CodecId::H264: return "H.264";
    case CodecId::HevcMain10: return "HEVC Main 10";
    case CodecId::Vp9: return "VP9";
    case CodecId::Av1: return "AV1";
    }
    return "an unknown codec";
}

} // namespace orvo_callstream
