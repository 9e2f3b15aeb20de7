#include "media/call_media.h"

#include <limits>

namespace chat::media {
namespace {

void stop_sharing(CallMedia& media, bool& sharing, MediaSources& sources)
{
    sharing = false;
    sources.stop_screen_share();
    media.screen_share_changed = true;
}

} // namespace

bool is_desktop_session(std::function<char const*(char const*)> const& getenv)
{
    return getenv("DBUS_SESSION_BUS_ADDRESS") || getenv("WAYLAND_DISPLAY");
}

void open_media_gate(CallMedia& media, bool desktop_session)
{
    media.media_transport = std::make_unique<SimTransport>();
    media.media_gate = desktop_session;
}

void start_network_transport_if_allowed(CallMedia& media, NetworkTransportOptions const& options)
{
    if (!media.media_gate)
        return;
    media.media_gate = false;
    if (auto network = NetworkTransport::start(options))
        media.media_transport = std::move(*network);
}

bool send_media(CallMedia& media, bool& sharing, MediaSources& sources, std::string_view sender, MediaKind kind,
                MediaTimestamp timestamp, std::vector<std::uint8_t> payload)
{
    auto& transport = *media.media_transport;
    if (payload.size() > media_limit) {
        media.call_notice = std::string(label(kind)) + " stopped: encoded frame (" + std::to_string(payload.size())
            + " bytes) exceeds Chat's " + std::to_string(media_limit) + " byte media limit";
        transport.unpublish(kind);
        switch (kind) {
        case MediaKind::Microphone: sources.stop_microphone(); break;
        case MediaKind::CameraUnit:
        case MediaKind::CameraFrame: sources.stop_camera(); break;
        case MediaKind::ScreenShare: stop_sharing(media, sharing, sources); break;
        }
        return false;
    }
    if (media.media_sequence == std::numeric_limits<std::uint64_t>::max()) {
        media.call_notice = "Media stopped: stream sequence limit reached. Leave and rejoin to restart it.";
        for (auto each : all_media_kinds)
            transport.unpublish(each);
        if (sharing)
            stop_sharing(media, sharing, sources);
        return false;
    }
    auto const sequence = media.media_sequence++;
    transport.send(MediaPacket{std::string(sender), std::move(payload), timestamp, sequence, kind});
    return true;
}

std::vector<MediaPacket> receive_media(CallMedia& media, std::string_view local_person)
{
    std::vector<MediaPacket> accepted;
    for (auto& packet : media.media_transport->drain()) {
        if (packet.sender != local_person && media.stale_packets.accept(packet))
            accepted.push_back(std::move(packet));
    }
    return accepted;
}

std::uint64_t saturating_ms(std::uint64_t count, std::uint64_t step_ms)
{
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    return step_ms != 0 && count > max / step_ms ? max : count * step_ms;
}

MediaTimestamp packet_timestamp(std::uint64_t count, std::uint64_t step_ms)
{
    std::uint64_t const ms = saturating_ms(count, step_ms);
    return {ms / 1000, std::uint32_t(ms % 1000 * 1'000'000)};
}

void reset_call_media(CallMedia& media)
{
    media.media_sequence = 0;
    media.call_notice.reset();
    media.stale_packets.clear();
}

} // namespace chat::media
