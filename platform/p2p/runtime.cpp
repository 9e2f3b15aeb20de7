#include "p2p/runtime.h"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <pthread.h>

namespace p2p {

Runtime::Runtime(std::size_t worker_threads, std::string const& thread_name)
    : m_context(static_cast<int>(worker_threads))
    , m_work(m_context.get_executor())
{
    for (std::size_t i = 0; i < worker_threads; ++i) {
        m_workers.emplace_back([this, name = thread_name.substr(0, 15)] {
            pthread_setname_np(pthread_self(), name.c_str());
            m_context.run();
        });
    }
}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown(std::chrono::milliseconds grace)
{
    if (m_workers.empty())
        return;
    m_work.reset();
    // The context returns by itself once its work is done; the timer bounds
    // how long a peer that never answers can hold the shutdown up.
    auto deadline = std::make_shared<asio::steady_timer>(m_context, grace);
    deadline->async_wait([this, deadline](std::error_code) { m_context.stop(); });
    for (auto& worker : m_workers)
        worker.join();
    m_workers.clear();
}

} // namespace p2p
