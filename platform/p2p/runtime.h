#pragma once

// A small multi-threaded async runtime: an Asio I/O context served by a fixed
// number of worker threads. Work is spawned onto it as coroutines; dropping the
// runtime lets running work settle briefly, then stops and joins the threads.

#include <asio/any_io_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace p2p {

class Runtime {
public:
    Runtime(std::size_t worker_threads, std::string const& thread_name);
    ~Runtime();
    Runtime(Runtime const&) = delete;
    Runtime& operator=(Runtime const&) = delete;

    asio::io_context& context() { return m_context; }
    asio::any_io_executor executor() { return m_context.get_executor(); }

    // Stops taking new work; waits up to `grace` for what is running to end,
    // then stops the context and joins the workers. Idempotent.
    void shutdown(std::chrono::milliseconds grace = std::chrono::milliseconds(250));

private:
    asio::io_context m_context;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::vector<std::thread> m_workers;
};

} // namespace p2p
