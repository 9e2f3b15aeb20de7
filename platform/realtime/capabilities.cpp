#include "realtime/capabilities.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace media::realtime {
namespace {

constexpr std::array<std::pair<VideoCodec, std::string_view>, 4> labelled{{
    {VideoCodec::H264, "h264"},
    {VideoCodec::HevcMain10, "hevc-main10"},
    {VideoCodec::Vp9, "vp9"},
    {VideoCodec::Av1, "av1"},
}};

// Lower is preferred when nothing else decides.
int software_cost(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::H264: return 0;
    case VideoCodec::Vp9: return 1;
    case VideoCodec::Av1: return 2;
    case VideoCodec::HevcMain10: return 3;
    }
    return 4;
}

bool contains(CodecSet const& set, VideoCodec codec) { return std::find(set.begin(), set.end(), codec) != set.end(); }

} // namespace

std::string_view label(VideoCodec codec)
{
    for (auto const& [each, text] : labelled)
        if (each == codec) return text;
    return "";
}

std::optional<VideoCodec> codec_for_label(std::string_view text)
{
    for (auto const& [codec, each] : labelled)
        if (each == text) return codec;
    return std::nullopt;
}

CodecSet make_codec_set(std::vector<VideoCodec> codecs)
{
    std::sort(codecs.begin(), codecs.end());
    codecs.erase(std::unique(codecs.begin(), codecs.end()), codecs.end());
    return codecs;
}

std::vector<std::string> CodecCapabilities::labels(CodecSet const& codecs)
{
    std::vector<std::string> out;
    for (auto codec : codecs)
        out.emplace_back(label(codec));
    return out;
}

CodecCapabilities CodecCapabilities::legacy_peer() { return {{}, {VideoCodec::H264}, {}, {}}; }

std::optional<VideoCodec> negotiate(CodecCapabilities const& local, std::span<CodecCapabilities const> peers)
{
    std::optional<VideoCodec> best;
    std::tuple<int, int, int> best_rank{};
    auto const encodable = make_codec_set([&] {
        auto all = local.hardware_encode;
        all.insert(all.end(), local.software_encode.begin(), local.software_encode.end());
        return all;
    }());
    for (auto codec : encodable) {
        int hardware_peers = 0;
        bool every_peer = true;
        for (auto const& peer : peers) {
            bool const hardware = contains(peer.hardware_decode, codec);
            every_peer = every_peer && (hardware || contains(peer.software_decode, codec));
            hardware_peers += hardware ? 1 : 0;
        }
        if (!every_peer)
            continue;
        // Larger is better in every place.
        std::tuple rank{hardware_peers, contains(local.hardware_encode, codec) ? 1 : 0, -software_cost(codec)};
        if (!best || rank > best_rank) {
            best = codec;
            best_rank = rank;
        }
    }
    return best;
}

} // namespace media::realtime
