#pragma once

// The media side of a call as the application keeps it: the transport and
// whether a network one may still be started, the packet counter, the notice
// shown when media had to stop, and the receive side's stale-packet table.

#include "media/network_transport.h"
#include "media/packet.h"
#include "media/sim_transport.h"
#include "media/stale_filter.h"
#include "media/transport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chat::media {

struct CallMedia {
    std::unique_ptr<MediaTransport> media_transport = std::make_unique<SimTransport>();
    // Set for a desktop session until the first join tries the network.
    bool media_gate = false;
    std::uint64_t media_sequence = 0;
    std::optional<std::string> call_notice;
    StaleFilter stale_packets;
    // Sharing stopped here; the call publishes the change on its next frame.
    bool screen_share_changed = false;
};

// What a refused packet stops: the audio and video pipelines implement it.
class MediaSources {
public:
    virtual ~MediaSources() = default;
    virtual void stop_microphone() = 0;
    // The camera pipeline and its encoder.
    virtual void stop_camera() = 0;
    // The screen pipeline and its sender; ScreenShare is unpublished.
    virtual void stop_screen_share() = 0;
};

// A desktop session is one with a session bus or a Wayland display.
bool is_desktop_session(std::function<char const*(char const*)> const& getenv);

// The interactive application starts on a fresh loopback transport and may
// try the network once, on the first join, in a desktop session.
void open_media_gate(CallMedia& media, bool desktop_session);

// On every join: one attempt at a network transport if the gate is open. When
// the endpoint cannot start, calls stay on the loopback transport, silently.
void start_network_transport_if_allowed(CallMedia& media, NetworkTransportOptions const& options = {});

// Numbers the packet and hands it to the transport. False (and the source
// stopped, with a notice) when the payload is over the media limit or the
// packet counter is used up; true otherwise, whatever the transport did.
bool send_media(CallMedia& media, bool& sharing, MediaSources& sources, std::string_view sender, MediaKind kind,
                MediaTimestamp timestamp, std::vector<std::uint8_t> payload);

// The packets that arrived since the last frame, without the user's own and
// without stale ones, in order.
std::vector<MediaPacket> receive_media(CallMedia& media, std::string_view local_person);

// count × step_ms, saturating at the largest 64-bit value.
std::uint64_t saturating_ms(std::uint64_t count, std::uint64_t step_ms);
// The timestamp of the count-th packet of a stream stamped every step_ms.
MediaTimestamp packet_timestamp(std::uint64_t count, std::uint64_t step_ms);

// The call ended: the counter starts again, the notice and the stale table go.
void reset_call_media(CallMedia& media);

} // namespace chat::media
