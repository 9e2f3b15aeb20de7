#pragma once

// The idle wait of the frame loop: sleeps until the window system has an event
// or a GLib source (a network socket, a D-Bus or GStreamer bus watch, a timer)
// is ready, so what arrives from the network is handled at once rather than at
// the next periodic wake. GLib sources that are ready are dispatched here.

#include <SDL.h>

namespace orvo_ui::launch {

class EventWait {
public:
    explicit EventWait(SDL_Window* window);
    // The next window event, waiting at most `timeout_ms` for one; false when
    // the wait ended without one (a GLib source was served, or time ran out).
    bool next(SDL_Event& event, int timeout_ms);

private:
    int m_window_fd = -1; // the X connection; -1 where it is not known
};

} // namespace orvo_ui::launch
