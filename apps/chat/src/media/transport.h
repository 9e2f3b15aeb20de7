#pragma once

// The media transport of a call: it has an address of its own (its ticket),
// connects to other participants' tickets, sends every packet to every
// connected peer and hands back what peers sent. It knows nothing of channels
// or documents.

#include "media/packet.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace chat::media {

inline constexpr std::size_t transport_queue_capacity = 128;
inline constexpr std::size_t drain_batch = 64;

class MediaTransport {
public:
    virtual ~MediaTransport() = default;

    virtual bool is_networked() const = 0;
    virtual std::optional<std::string> ticket() const = 0;
    // Starts sending to the endpoint of `ticket`; false when it cannot be
    // reached (the own ticket, text that is not a ticket).
    virtual bool connect(std::string const& ticket) = 0;
    virtual void publish(MediaKind kind) = 0;
    virtual void unpublish(MediaKind kind) = 0;
    virtual void subscribe(std::string const& person, MediaKind kind) = 0;
    virtual bool send(MediaPacket packet) = 0;
    // Up to drain_batch packets, oldest first.
    virtual std::vector<MediaPacket> drain() = 0;
    // The tickets of the call's other participants: peers not listed stop
    // receiving media and may no longer connect in.
    virtual void retain_peers(std::span<std::string const> tickets) = 0;
};

// What was published and subscribed. Neither list filters any media: they
// record what the call asked for.
class MediaBookkeeping {
public:
    void publish(MediaKind kind);
    void unpublish(MediaKind kind);
    void subscribe(std::string const& person, MediaKind kind);

    std::vector<MediaKind> const& published() const { return m_published; }
    std::vector<std::pair<std::string, MediaKind>> const& subscriptions() const { return m_subscriptions; }

private:
    std::vector<MediaKind> m_published;
    std::vector<std::pair<std::string, MediaKind>> m_subscriptions;
};

} // namespace chat::media
