#pragma once

// The buffers behind a stream handle, shared by the handle and its connection.
// Sent bytes stay in their chunks until the peer acknowledges them, because
// ngtcp2 retransmits straight from the buffers it was given.

#include "p2p/signal.h"

#include <ngtcp2/ngtcp2.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace p2p {

struct SendState {
    SendState(std::int64_t id, asio::any_io_executor strand) : id(id), room(std::move(strand)) {}

    std::int64_t id;
    std::deque<std::vector<std::uint8_t>> chunks;
    std::uint64_t front_offset = 0; // stream offset of chunks.front()
    std::uint64_t written = 0;      // handed to ngtcp2 up to here
    std::uint64_t end = 0;          // queued up to here
    bool fin_requested = false;
    bool fin_written = false;
    bool failed = false;
    std::string error;
    Signal room;

    std::uint64_t buffered() const { return end - front_offset; }
    bool has_work() const { return !failed && (written < end || (fin_requested && !fin_written)); }

    // The unwritten bytes as ngtcp2 vectors; `reaches_end` tells whether they
    // run to the end of what is queued.
    std::size_t unwritten(ngtcp2_vec* out, std::size_t capacity, bool& reaches_end) const;
    void advance(std::uint64_t bytes, bool fin_offered);
    void acknowledge(std::uint64_t offset, std::uint64_t length);
};

struct RecvState {
    RecvState(std::int64_t id, asio::any_io_executor strand) : id(id), readable(std::move(strand)) {}

    std::int64_t id;
    std::deque<std::vector<std::uint8_t>> chunks;
    bool fin = false;
    bool failed = false;
    std::string error;
    Signal readable;
};

} // namespace p2p
