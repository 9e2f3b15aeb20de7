#pragma once

// Wakes every coroutine waiting on it, like a condition variable for one
// strand: waiters re-check their condition after each wake. Built on a timer
// that never expires; notify() cancels the pending waits.

#include <asio/awaitable.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

namespace p2p {

class Signal {
public:
    explicit Signal(asio::any_io_executor executor)
        : m_timer(std::move(executor), asio::steady_timer::time_point::max())
    {
    }

    asio::awaitable<void> wait()
    {
        std::error_code ignored;
        co_await m_timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }

    void notify() { m_timer.cancel(); }

private:
    asio::steady_timer m_timer;
};

} // namespace p2p
