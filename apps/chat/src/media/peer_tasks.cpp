#include "media/peer_tasks.h"

#include "media/network_transport.h"
#include "wire_frame/reader.h"

#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

namespace chat::media {
namespace {

constexpr wire_frame::FrameLimits media_frame_limits{static_cast<std::uint32_t>(max_packet_bytes)};

asio::awaitable<bool> write_frame(p2p::SendStream& stream, std::vector<std::uint8_t> payload)
{
    auto prefix = wire_frame::frame_prefix(payload.size(), media_frame_limits);
    if (std::holds_alternative<wire_frame::FrameError>(prefix))
        co_return false;
    auto const& bytes = std::get<wire_frame::Prefix>(prefix);
    if (!co_await stream.write({bytes.begin(), bytes.end()}))
        co_return false;
    co_return static_cast<bool>(co_await stream.write(std::move(payload)));
}

} // namespace

asio::awaitable<void> send_to_peer(p2p::Endpoint endpoint, p2p::EndpointAddr peer,
                                   std::shared_ptr<OutgoingQueue> queue)
{
    auto connection = co_await endpoint.connect(std::move(peer), media_alpn);
    if (!connection) {
        queue->close();
        co_return;
    }
    auto stream = co_await connection->open_uni();
    while (stream) {
        std::error_code closed;
        auto packet = co_await queue->async_receive(asio::redirect_error(asio::use_awaitable, closed));
        if (closed) {
            // The receiver closes the connection once it has read the end.
            (void)co_await stream->finish();
            co_return;
        }
        if (!co_await write_frame(*stream, std::move(packet)))
            break;
    }
    queue->close();
    connection->close();
}

asio::awaitable<void> receive_media(p2p::Connection connection, std::shared_ptr<IncomingQueue> incoming,
                                    std::shared_ptr<ArrivalNotice> arrivals)
{
    auto stream = co_await connection.accept_uni();
    if (!stream)
        co_return;
    wire_frame::FrameReader reader(media_frame_limits);
    for (;;) {
        auto chunk = co_await stream->read_chunk();
        if (!chunk || !*chunk)
            break;
        auto const error = reader.feed(**chunk, [&](std::vector<std::uint8_t>&& payload) {
            auto packet = decode_packet(payload);
            if (!packet)
                return true;
            if (!incoming->try_send(std::error_code{}, std::move(*packet)))
                return incoming->is_open();
            arrivals->arrived();
            return true;
        });
        if (error || reader.stopped())
            break;
    }
    connection.close();
}

} // namespace chat::media
