#include "ui/launch/event_wait.h"

#include <SDL_syswm.h>
#include <glib.h>

#include <algorithm>
#include <vector>

namespace orvo_ui::launch {

EventWait::EventWait(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        m_window_fd = ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
}

bool EventWait::next(SDL_Event& event, int timeout_ms)
{
    // Events SDL already holds, and what the X connection buffered, come first.
    if (SDL_PollEvent(&event)) return true;
    GMainContext* context = g_main_context_default();
    if (m_window_fd < 0 || !g_main_context_acquire(context)) return SDL_WaitEventTimeout(&event, timeout_ms);

    gint priority = 0;
    g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(16);
    gint glib_timeout = -1;
    gint count = 0;
    while ((count = g_main_context_query(context, priority, &glib_timeout, fds.data(), gint(fds.size())))
           > gint(fds.size()))
        fds.resize(std::size_t(count));
    fds.resize(std::size_t(count));
    fds.push_back(GPollFD{m_window_fd, G_IO_IN, 0});
    int const wait = glib_timeout < 0 ? timeout_ms : std::min(glib_timeout, timeout_ms);
    g_poll(fds.data(), guint(fds.size()), wait);
    fds.pop_back();
    if (g_main_context_check(context, priority, fds.data(), gint(fds.size()))) g_main_context_dispatch(context);
    g_main_context_release(context);
    return SDL_PollEvent(&event);
}

} // namespace orvo_ui::launch
