/*
 * Shows floating cards as borderless, always-on-top SDL windows, one for each surface id. Each
 * frame, frame opens a requested surface, closes those the host no longer lists, reopens missing
 * ones, places each relative to the main window and paints it with Cairo straight into the
 * window's pixel buffer. owns recognises SDL events on those windows, and translate turns them
 * into surface events in the main window's logical coordinates. On X11, pointer moves and buttons
 * come instead from raw X events through observe, which uses screen coordinates, and translate
 * skips SDL's. Each surface records its origin before and after its latest move, so events stamped
 * before a move map from the old position.
 */
#include "ui/launch/desktop_surfaces.h"

#include "ui/launch/sdl_input.h"

#include <SDL_syswm.h>
#include <cairo.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace orvo_ui::launch {

namespace fs = floating_surface;

namespace {

// Logical to device pixels, rounded: 10.4 logical at scale 1.5 gives 16.
int px(double logical, double scale) { return int(std::lround(logical * scale)); }

} // namespace

DesktopSurfaces::DesktopSurfaces(SDL_Window* main, double scale) : m_main(main), m_scale(scale)
{
    // On X11 the window system's own pointer events carry screen coordinates,
    // which stay true while a surface moves under the pointer; SDL's are
    // relative to wherever the surface was, which a drag keeps changing.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Turns on SDL's window-system events, which SDL ignores by default, only when the main window
    // runs on X11.
    m_x11 = SDL_GetWindowWMInfo(main, &info) && info.subsystem == SDL_SYSWM_X11;
    if (m_x11) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<fs::SurfaceEvent> DesktopSurfaces::observe(SDL_Event const& event) const
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!m_x11 || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    XEvent const& x = event.syswm.msg->msg.x11.event;
    // Only pointer motion and button presses and releases are taken here; keys and wheel still go
    // through translate.
    if (x.type != MotionNotify && x.type != ButtonPress && x.type != ButtonRelease) return std::nullopt;
    auto it = std::find_if(m_surfaces.begin(), m_surfaces.end(),
                           [&](Surface const& s) { return s.x11_window == x.xany.window; });
    if (it == m_surfaces.end()) return std::nullopt;
    int mx = 0, my = 0;
    SDL_GetWindowPosition(m_main, &mx, &my);
    // Screen coordinates minus the main window's position, divided by the scale: root x 1300 with
    // the main window at 100 and scale 2 gives 600.
    auto const at = [&](int root_x, int root_y) { return Point {(root_x - mx) / m_scale, (root_y - my) / m_scale}; };
    if (x.type == MotionNotify)
        return fs::SurfaceEvent {it->id, fs::surface_event::Input {PointerMove {at(x.xmotion.x_root, x.xmotion.y_root), {}}}};
    // Buttons 4 to 7 are the wheel.
    if (x.xbutton.button > 3) return std::nullopt;
    // X buttons 1, 2 and 3 are left, middle and right.
    MouseButton const button = x.xbutton.button == 3 ? MouseButton::Right
                               : x.xbutton.button == 2 ? MouseButton::Middle
                                                       : MouseButton::Left;
    Point const where = at(x.xbutton.x_root, x.xbutton.y_root);
    // The X path always reports one click; it does not count double clicks.
    if (x.type == ButtonPress)
        return fs::SurfaceEvent {it->id, fs::surface_event::Input {PointerDown {where, button, 1, {}}}};
    return fs::SurfaceEvent {it->id, fs::surface_event::Input {PointerUp {where, button, {}}}};
#else
    (void)event;
    // Builds without X11 support observe nothing.
    return std::nullopt;
#endif
}

DesktopSurfaces::~DesktopSurfaces()
{
    // Only the surface windows are destroyed; the main window is not.
    for (auto& s : m_surfaces) SDL_DestroyWindow(s.window);
}

void DesktopSurfaces::report_host_area(fs::FloatingSurfaceHost& host) const
{
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_main, &x, &y);
    SDL_GetWindowSize(m_main, &w, &h);
    SDL_Rect usable {};
    // Starts with the whole window in logical pixels and then narrows it to the part inside the
    // display's usable bounds. Example: a window at x = −100, 800 wide, scale 1, with usable
    // bounds starting at 0, gives an area from 100 to 800.
    Rect area {0, 0, w / m_scale, h / m_scale};
    // A failed display lookup returns a negative index, which is replaced by display 0.
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(m_main), 0), &usable) == 0) {
        Rect const on_display {(usable.x - x) / m_scale, (usable.y - y) / m_scale, usable.w / m_scale, usable.h / m_scale};
        Rect const visible = area.intersect(on_display);
        // If the window lies entirely off the usable bounds, the whole window is kept as the area.
        if (!visible.empty()) area = visible;
    }
    host.set_host_area(area);
}

DesktopSurfaces::Surface* DesktopSurfaces::find(std::string_view id)
{
    auto it = std::find_if(m_surfaces.begin(), m_surfaces.end(), [&](Surface const& s) { return s.id == id; });
    return it == m_surfaces.end() ? nullptr : &*it;
}

DesktopSurfaces::Surface const* DesktopSurfaces::find_window(Uint32 window_id) const
{
    auto it = std::find_if(m_surfaces.begin(), m_surfaces.end(),
                           [&](Surface const& s) { return SDL_GetWindowID(s.window) == window_id; });
    return it == m_surfaces.end() ? nullptr : &*it;
}

bool DesktopSurfaces::open(std::string const& id, std::string const& title, Rect outer)
{
    // An id that is already open counts as success and is neither moved nor retitled.
    if (find(id)) return true;
    // Created hidden and at the screen origin, then shown only after place has moved it.
    Uint32 const flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
                         SDL_WINDOW_UTILITY;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), 0, 0, std::max(px(outer.width, m_scale), 1),
                                          std::max(px(outer.height, m_scale), 1), flags);
    if (!window) {
        spdlog::error("cannot open a desktop surface: {}", SDL_GetError());
        return false;
    }
    // The timestamp is the creation tick; the braced members start value-initialised until place
    // fills them.
    m_surfaces.push_back({id, window, {}, {}, {}, SDL_GetTicks()});
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // The X window id lets observe match raw X events to this surface.
    if (m_x11 && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        m_surfaces.back().x11_window = info.info.x11.window;
#endif
    place(m_surfaces.back(), outer);
    SDL_ShowWindow(window);
    return true;
}

void DesktopSurfaces::place(Surface& surface, Rect outer)
{
    int mx = 0, my = 0;
    SDL_GetWindowPosition(m_main, &mx, &my);
    // `outer` is in the main window's logical coordinates: with the main window at (100, 50),
    // outer.x = 20 and scale 1.5, the screen x is 130.
    int const x = mx + px(outer.x, m_scale), y = my + px(outer.y, m_scale);
    int const w = std::max(px(outer.width, m_scale), 1), h = std::max(px(outer.height, m_scale), 1);
    int cx = 0, cy = 0, cw = 0, ch = 0;
    SDL_GetWindowPosition(surface.window, &cx, &cy);
    SDL_GetWindowSize(surface.window, &cw, &ch);
    // Sizes and positions are set only when they differ, so a surface that has not moved costs no
    // window-system calls.
    if (cw != w || ch != h) SDL_SetWindowSize(surface.window, w, h);
    if (cx != x || cy != y) {
        // What is already waiting was measured from the old position: take it in first.
        SDL_PumpEvents();
        surface.origin_before_move = {cx, cy};
        SDL_SetWindowPosition(surface.window, x, y);
        // moved_at separates, in in_main_window, events stamped before this move from those after
        // it.
        surface.moved_at = SDL_GetTicks();
        surface.origin = {x, y};
    }
    // Stored for paint, which translates by it.
    surface.outer = outer;
}

void DesktopSurfaces::paint(Surface& surface, fs::FloatingSurfaceHost& host, Theme const& theme)
{
    SDL_Surface* target = SDL_GetWindowSurface(surface.window);
    if (!target) return;
    // SDL's ARGB8888 and RGB888 are Cairo's native-endian ARGB32 and RGB24; X11 gives one of them.
    Uint32 const format = target->format->format;
    // Any other pixel layout is refused rather than painted with the wrong Cairo format.
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) {
        spdlog::error("desktop surface: unexpected pixel format {}", SDL_GetPixelFormatName(format));
        return;
    }
    // If the surface cannot be locked, painting is skipped for this frame.
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    cairo_surface_t* canvas = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(target->pixels),
        format == SDL_PIXELFORMAT_RGB888 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, target->w, target->h, target->pitch);
    cairo_t* cr = cairo_create(canvas);
    // Scale then translate: the logical point outer.x lands on device pixel 0, so the host paints
    // in window coordinates; with outer.x = 40 and scale 2, logical 50 lands on device pixel 20.
    cairo_scale(cr, m_scale, m_scale);
    cairo_translate(cr, -surface.outer.x, -surface.outer.y);
    {
        // The painter lives in its own scope, so it is gone before the Cairo context is destroyed.
        Painter painter(cr, theme, {surface.outer.width, surface.outer.height});
        // No compositor can be assumed: the margin around the card is the window's colour.
        painter.fill_rect(surface.outer, theme.window);
        host.paint_surface(surface.id, painter);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(canvas);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(surface.window);
}

void DesktopSurfaces::frame(fs::FloatingSurfaceHost& host, Theme const& theme, Deliver const& deliver)
{
    if (auto request = host.take_surface_request()) {
        // The title is remembered before opening, so a later reopen uses it even if this open
        // fails.
        m_titles[request->surface_id] = request->title;
        // Success answers with the content rectangle in device pixels; failure asks the
        // application to take the card back.
        if (open(request->surface_id, request->title, request->outer_rect))
            deliver({request->surface_id, fs::surface_event::Configured {fs::to_protocol_rect(request->content_rect, m_scale), true}});
        else
            deliver({request->surface_id, fs::surface_event::AdoptionRequested {}});
    }
    auto const wanted = host.floating_surfaces();
    // Surfaces the host no longer lists are destroyed here, but their titles stay in m_titles.
    std::erase_if(m_surfaces, [&](Surface const& s) {
        bool const keep = std::any_of(wanted.begin(), wanted.end(), [&](fs::SurfaceEntry const& e) { return e.surface_id == s.id; });
        if (!keep) SDL_DestroyWindow(s.window);
        return !keep;
    });
    for (auto const& entry : wanted) {
        // A surface closed for a while (its card shown in the window meanwhile) opens again under its title.
        auto const title = m_titles.find(entry.surface_id);
        // A missing surface is reopened, titled with its id when no title was recorded; if the
        // open fails, the entry is skipped and tried again next frame.
        if (!find(entry.surface_id) &&
            !open(entry.surface_id, title == m_titles.end() ? entry.surface_id : title->second, entry.outer_rect))
            continue;
        // The lookup cannot fail here: the surface existed or open just added it, and place and
        // paint leave m_surfaces unchanged.
        auto& surface = *find(entry.surface_id);
        place(surface, entry.outer_rect);
        paint(surface, host, theme);
    }
}

bool DesktopSurfaces::owns(SDL_Event const& event) const
{
    switch (event.type) {
    // Any event carrying a surface's window id counts as owned, including key releases and text
    // input, for which translate yields nothing.
    case SDL_WINDOWEVENT: return find_window(event.window.windowID);
    case SDL_MOUSEMOTION: return find_window(event.motion.windowID);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return find_window(event.button.windowID);
    case SDL_MOUSEWHEEL: return find_window(event.wheel.windowID);
    case SDL_KEYDOWN:
    case SDL_KEYUP: return find_window(event.key.windowID);
    case SDL_TEXTINPUT: return find_window(event.text.windowID);
    default: return false;
    }
}

// A point of a surface window in the main window's logical coordinates, where
// the window system's own events are not at hand: the event's coordinates
// count from where the surface was when it happened, so events taken in
// before its latest move count from the position before it. (SDL's global
// pointer state is no help: it can lag behind pointers moved by other programs.)
Point DesktopSurfaces::in_main_window(Surface const& surface, int x, int y, Uint32 timestamp) const
{
    int mx = 0, my = 0;
    SDL_GetWindowPosition(m_main, &mx, &my);
    // SDL_TICKS_PASSED alone would accept equal ticks; the extra test means only events stamped
    // strictly after the move use the new origin. With a move at tick 500, an event at 500 uses
    // the old origin and one at 501 the new.
    SDL_Point const origin = SDL_TICKS_PASSED(timestamp, surface.moved_at) && timestamp != surface.moved_at
                                 ? surface.origin
                                 : surface.origin_before_move;
    // Example: origin (300, 200), event at (10, 20), main window at (100, 100), scale 2 gives
    // (105, 60).
    return {(origin.x + x - mx) / m_scale, (origin.y + y - my) / m_scale};
}

std::optional<fs::SurfaceEvent> DesktopSurfaces::translate(SDL_Event const& event) const
{
    switch (event.type) {
    case SDL_WINDOWEVENT: {
        auto const* s = find_window(event.window.windowID);
        if (!s) return std::nullopt;
        // Closing a surface window asks for the card back in the window, leaving it reports a
        // pointer leave, and other window events yield nothing.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return fs::SurfaceEvent {s->id, fs::surface_event::ReattachRequested {}};
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) return fs::SurfaceEvent {s->id, fs::surface_event::Input {PointerLeave {}}};
        return std::nullopt;
    }
    case SDL_MOUSEMOTION: {
        auto const* s = find_window(event.motion.windowID);
        // On X11, observe delivers pointer moves, so SDL's are dropped to avoid duplicates.
        if (!s || m_x11) return std::nullopt;
        Point const at = in_main_window(*s, event.motion.x, event.motion.y, event.motion.timestamp);
        return fs::SurfaceEvent {s->id, fs::surface_event::Input {PointerMove {at, {}}}};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        auto const* s = find_window(event.button.windowID);
        if (!s || m_x11) return std::nullopt;
        MouseButton const button = event.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                                   : event.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                               : MouseButton::Left;
        // SDL's click count is passed on, so double clicks reach the application on this path.
        Point const at = in_main_window(*s, event.button.x, event.button.y, event.button.timestamp);
        if (event.type == SDL_MOUSEBUTTONDOWN)
            return fs::SurfaceEvent {s->id, fs::surface_event::Input {PointerDown {at, button, event.button.clicks, {}}}};
        return fs::SurfaceEvent {s->id, fs::surface_event::Input {PointerUp {at, button, {}}}};
    }
    case SDL_MOUSEWHEEL: {
        auto const* s = find_window(event.wheel.windowID);
        // The converted wheel event's position is replaced with one computed from the surface's
        // origin. Wheel events are not dropped on X11 because observe ignores buttons 4 to 7.
        auto wheel = translate_sdl_event(event, m_scale);
        if (!s || !wheel) return std::nullopt;
        std::get<Wheel>(*wheel).position = in_main_window(*s, event.wheel.mouseX, event.wheel.mouseY, event.wheel.timestamp);
        return fs::SurfaceEvent {s->id, fs::surface_event::Input {*wheel}};
    }
    case SDL_KEYDOWN: {
        // Keys go to the window with the keyboard focus, which a click on the surface gives it.
        auto const* s = find_window(event.key.windowID);
        // Keys carry no position, so the converted event is forwarded unchanged.
        auto key = translate_sdl_event(event, m_scale);
        if (!s || !key) return std::nullopt;
        return fs::SurfaceEvent {s->id, fs::surface_event::Input {*key}};
    }
    default: return std::nullopt;
    }
}

} // namespace orvo_ui::launch
