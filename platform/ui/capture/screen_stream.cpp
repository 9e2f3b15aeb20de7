#include "ui/capture/screen_capture.h"

#include <unistd.h>

#include <utility>

namespace orvo_ui::capture {

ScreenStream::ScreenStream(std::uint32_t node, int pipewire_fd, std::function<void()> end_session)
    : m_node(node), m_pipewire_fd(pipewire_fd), m_end_session(std::move(end_session))
{
}

ScreenStream::ScreenStream(ScreenStream&& other) noexcept
    : m_node(other.m_node), m_pipewire_fd(std::exchange(other.m_pipewire_fd, -1)),
      m_end_session(std::exchange(other.m_end_session, nullptr))
{
}

ScreenStream& ScreenStream::operator=(ScreenStream&& other) noexcept
{
    if (this != &other) {
        release();
        m_node = other.m_node;
        m_pipewire_fd = std::exchange(other.m_pipewire_fd, -1);
        m_end_session = std::exchange(other.m_end_session, nullptr);
    }
    return *this;
}

ScreenStream::~ScreenStream() { release(); }

void ScreenStream::release()
{
    if (m_pipewire_fd >= 0) ::close(std::exchange(m_pipewire_fd, -1));
    if (auto end = std::exchange(m_end_session, nullptr)) end();
}

} // namespace orvo_ui::capture
