#pragma once

// The coroutines of the network transport: one per peer that sends our
// packets to it, one per incoming connection that reads a peer's packets.

#include "media/arrival_notice.h"
#include "media/packet.h"
#include "p2p/endpoint.h"
#include "p2p/runtime.h"

#include <asio/experimental/concurrent_channel.hpp>

#include <memory>
#include <vector>

namespace chat::media {

using OutgoingQueue = asio::experimental::concurrent_channel<void(std::error_code, std::vector<std::uint8_t>)>;
using IncomingQueue = asio::experimental::concurrent_channel<void(std::error_code, MediaPacket)>;

// Connects to `peer`, opens one stream and writes every queued packet to it
// as a frame, until the queue closes (the stream is then finished) or the
// connection fails. Either way the queue is closed when it returns, which is
// how the transport learns that the peer needs a fresh connection.
asio::awaitable<void> send_to_peer(p2p::Endpoint endpoint, p2p::EndpointAddr peer,
                                   std::shared_ptr<OutgoingQueue> queue);

// Reads the frames of the first stream the peer opens; payloads that are not
// packets are skipped, packets go to `incoming` without waiting (dropped when
// it is full), each one told to `arrivals`. Ends at the end of the stream, a
// framing error or a closed queue.
asio::awaitable<void> receive_media(p2p::Connection connection, std::shared_ptr<IncomingQueue> incoming,
                                    std::shared_ptr<ArrivalNotice> arrivals);

} // namespace chat::media
