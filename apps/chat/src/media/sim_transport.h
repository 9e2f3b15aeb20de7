#pragma once

// The transport a call uses when there is no network endpoint: every packet
// sent comes straight back, and the receive filter discards it as the user's
// own.

#include "media/transport.h"

#include <deque>

namespace chat::media {

class SimTransport final : public MediaTransport {
public:
    bool is_networked() const override { return false; }
    std::optional<std::string> ticket() const override { return "sim://local"; }
    bool connect(std::string const&) override { return true; }
    void publish(MediaKind kind) override { m_lists.publish(kind); }
    void unpublish(MediaKind kind) override { m_lists.unpublish(kind); }
    void subscribe(std::string const& person, MediaKind kind) override { m_lists.subscribe(person, kind); }
    bool send(MediaPacket packet) override;
    std::vector<MediaPacket> drain() override;
    void retain_peers(std::span<std::string const>) override {}

    MediaBookkeeping const& lists() const { return m_lists; }

private:
    MediaBookkeeping m_lists;
    std::deque<MediaPacket> m_queue;
};

} // namespace chat::media
