#include "ui/capture/screen_capture.h"

#include <unistd.h>

#include <utility>

namespace orvo_ui::capture {

ScreenStream::ScreenStream(std::uint32_t node, int pipewire_fd, std::function<void()> end_session,
                           std::function<bool()> ended)
    : m_node(node), m_pipewire_fd(pipewire_fd), m_end_session(std::move(end_session)), m_ended(std::move(ended))
{
}

ScreenStream::ScreenStream(ScreenStream&& other) noexcept
    : m_node(other.m_node), m_pipewire_fd(std::exchange(other.m_pipewire_fd, -1)),
      m_end_session(std::exchange(other.m_end_session, nullptr)), m_ended(std::exchange(other.m_ended, nullptr))
{
}

ScreenStream& ScreenStream::operator=(ScreenStream&& other) noexcept
{
    if (this != &other) {
        release();
        m_node = other.m_node;
        m_pipewire_fd = std::exchange(other.m_pipewire_fd, -1);
        m_end_session = std::exchange(other.m_end_session, nullptr);
        m_ended = std::exchange(other.m_ended, nullptr);
    }
    return *this;
}

ScreenStream::~ScreenStream() { release(); }

void ScreenStream::release()
{
    if (m_pipewire_fd >= 0) ::close(std::exchange(m_pipewire_fd, -1));
    m_ended = nullptr;
    if (auto end = std::exchange(m_end_session, nullptr)) end();
}

} // namespace orvo_ui::capture
