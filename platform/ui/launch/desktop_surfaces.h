#pragma once

// The floating-surface service of the window loop: each surface a widget
// floats is a borderless, always-on-top window of its own, painted by the
// widget every frame, whose pointer and wheel input (in the main window's
// logical coordinates) and key presses go back to the widget as surface events.

#include "ui/floating_surface/host.h"
#include "ui/paint/theme.h"

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvo_ui::launch {

class DesktopSurfaces {
public:
    using Deliver = std::function<void(floating_surface::SurfaceEvent const&)>;

    // `scale`: device pixels per logical pixel of the main window.
    DesktopSurfaces(SDL_Window* main, double scale);
    ~DesktopSurfaces();
    DesktopSurfaces(DesktopSurfaces const&) = delete;
    DesktopSurfaces& operator=(DesktopSurfaces const&) = delete;

    // Before layout: the part of the window that lies on the display's usable area.
    void report_host_area(floating_surface::FloatingSurfaceHost& host) const;
    // After the window is drawn: opens what the host asked for, places and
    // paints what it lists, and closes every other surface.
    void frame(floating_surface::FloatingSurfaceHost& host, Theme const& theme, Deliver const& deliver);

    // Every event passes here first: on X11 the window system's own pointer
    // events of a surface become its input events.
    std::optional<floating_surface::SurfaceEvent> observe(SDL_Event const& event) const;
    // Whether `event` belongs to one of the surfaces' windows.
    bool owns(SDL_Event const& event) const;
    // A surface window's event as the host's surface event; none for events it does not take.
    std::optional<floating_surface::SurfaceEvent> translate(SDL_Event const& event) const;

private:
    struct Surface {
        std::string id;
        SDL_Window* window = nullptr;
        Rect outer;
        SDL_Point origin {};             // where the window is, in screen pixels
        SDL_Point origin_before_move {}; // and where it was before its latest move
        Uint32 moved_at = 0;             // SDL ticks of that move
        unsigned long x11_window = 0;    // the X11 window, when on X11
    };

    Surface* find(std::string_view id);
    Surface const* find_window(Uint32 window_id) const;
    bool open(std::string const& id, std::string const& title, Rect outer);
    void place(Surface& surface, Rect outer);
    void paint(Surface& surface, floating_surface::FloatingSurfaceHost& host, Theme const& theme);
    Point in_main_window(Surface const& surface, int x, int y, Uint32 timestamp) const;

    SDL_Window* m_main;
    double m_scale;
    std::vector<Surface> m_surfaces;
    std::map<std::string, std::string, std::less<>> m_titles; // by surface id, as requested
    bool m_x11 = false;
};

} // namespace orvo_ui::launch
