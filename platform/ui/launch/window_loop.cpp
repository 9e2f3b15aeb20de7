#include "ui/launch/window_loop.h"

#include "ui/a11y/access_json.h"
#include "ui/bound_dispatch/action_history.h"
#include "ui/bound_dispatch/bound_dispatch.h"
#include "ui/continuity/continuity_service.h"
#include "ui/launch/desktop_surfaces.h"
#include "ui/launch/event_wait.h"
#include "ui/launch/notice_banner.h"
#include "ui/launch/sdl_input.h"
#include "ui/launch/window_placement.h"
#include "ui/widget/clipboard.h"
#include "ui/persist/document_file.h"
#include "ui/search/palette_host.h"
#include "ui/sync/repo_client.h"

#include <SDL.h>
#include <cairo.h>
#include <glib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace orvo_ui::launch {

namespace {

Uint32 wake_event_type()
{
    static Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// Longest sleep while idle; the wait also ends when a GLib source is ready.
constexpr int idle_wait_ms = 250;
// Animation frames are paced to about 60 per second when the display does not pace them.
constexpr auto frame_interval = std::chrono::milliseconds(16);

// The window, presented through its own surface: every frame is painted by
// Cairo on the CPU, so handing the pixels to the window system directly (MIT-SHM
// on X11) beats uploading them as a texture, most of all where OpenGL itself is
// emulated in software.
class Window {
public:
    explicit Window(WindowSettings const& s)
    {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (s.borderless) flags |= SDL_WINDOW_BORDERLESS;
        if (s.always_on_top) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (s.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        scale = interface_scale_for(0);
        int const width = int(std::lround(s.initial_size.width * scale));
        int const height = int(std::lround(s.initial_size.height * scale));
        if (auto usable = primary_usable_area()) {
            auto placed = place_window(width, height, *usable);
            window = SDL_CreateWindow(s.title.c_str(), placed.x, placed.y, placed.width, placed.height, flags);
        } else {
            window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        }
        if (!window) return;
        SDL_ShowWindow(window);
    }
    ~Window()
    {
        if (staging) SDL_FreeSurface(staging);
        if (window) SDL_DestroyWindow(window);
    }
    bool ok() const { return window && SDL_GetWindowSurface(window); }

    // Logical size of the window's drawable area.
    Size logical_size() const
    {
        auto [w, h] = pixel_size();
        return {w / scale, h / scale};
    }

    // The window's pointer coordinates per logical pixel (differs from `scale` on high-DPI Wayland).
    double pointer_scale() const
    {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        auto [dw, dh] = pixel_size();
        return ww > 0 && dw > 0 ? scale * ww / dw : scale;
    }

    void present(Widget& root, search::PaletteHost& search, Theme const& theme, NoticeBanner& banner)
    {
        // The surface is replaced when the window is resized: ask for it each frame.
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target || target->w <= 0 || target->h <= 0) {
            spdlog::error("frame loop: the window has no surface: {}", SDL_GetError());
            return;
        }
        // Cairo paints 32-bit pixels; any other window format gets a staging copy.
        Uint32 const format = target->format->format;
        bool const direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
        SDL_Surface* canvas = target;
        if (!direct) {
            if (!staging || staging->w != target->w || staging->h != target->h) {
                if (staging) SDL_FreeSurface(staging);
                staging = SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, SDL_PIXELFORMAT_ARGB8888);
            }
            if (!staging) {
                spdlog::error("frame loop: cannot make a staging surface: {}", SDL_GetError());
                return;
            }
            canvas = staging;
        }
        if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) {
            spdlog::error("frame loop: cannot lock the window surface: {}", SDL_GetError());
            return;
        }
        // SDL's ARGB8888 and RGB888 are Cairo's native-endian ARGB32 and RGB24.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(canvas->pixels),
            canvas->format->format == SDL_PIXELFORMAT_RGB888 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
            canvas->w, canvas->h, canvas->pitch);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        Size size{canvas->w / scale, canvas->h / scale};
        Painter painter(cr, theme, size);
        painter.fill_rect(Rect{0, 0, size.width, size.height}, theme.window);
        root.draw(painter);
        search.draw(painter);
        banner.draw(painter, std::chrono::steady_clock::now());
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
        if (!direct) SDL_BlitSurface(staging, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(window);
    }

    SDL_Window* window = nullptr;
    double scale = 1.0;

private:
    std::pair<int, int> pixel_size() const
    {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &w, &h);
        return {w, h};
    }

    SDL_Surface* staging = nullptr;
};

// The window system's clipboard, through SDL.
class SdlClipboard final : public widget::Clipboard {
public:
    std::string text() const override
    {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    void set_text(std::string_view text) override { SDL_SetClipboardText(std::string(text).c_str()); }
};

// The first of `paths` that loads as a PNG becomes the window's icon.
void set_window_icon(SDL_Window* window, std::vector<std::string> const& paths)
{
    for (auto const& path : paths) {
        cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
            // Cairo's ARGB32 is SDL's native-endian ARGB8888.
            SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(png),
                cairo_image_surface_get_width(png), cairo_image_surface_get_height(png), 32,
                cairo_image_surface_get_stride(png), SDL_PIXELFORMAT_ARGB8888);
            if (icon) {
                SDL_SetWindowIcon(window, icon);
                SDL_FreeSurface(icon);
                cairo_surface_destroy(png);
                return;
            }
        }
        spdlog::warn("cannot use {} as the window icon", path);
        cairo_surface_destroy(png);
    }
}

// Serves pending GLib sources without blocking, so GStreamer buses and D-Bus keep moving.
void iterate_glib()
{
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

std::atomic<bool> g_restart_requested = false;

} // namespace

void request_restart()
{
    g_restart_requested = true;
    wake_frame_loop();
}

bool take_restart_request() { return g_restart_requested.exchange(false); }

void wake_frame_loop()
{
    // Without a running loop (tests, screenshots) SDL has no event queue to push to.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event event{};
    event.type = wake_event_type();
    SDL_PushEvent(&event);
    g_main_context_wakeup(nullptr); // the idle wait polls GLib's sources, not SDL's queue
}

double interface_scale_for(int display_index)
{
    if (char const* env = std::getenv("ORVO_UI_SCALE"); env && *env) {
        char* end = nullptr;
        double value = std::strtod(env, &end);
        if (end && *end == '\0' && value >= 0.5 && value <= 4) return value;
        spdlog::warn("ORVO_UI_SCALE={} is not a number from 0.5 to 4; using the display's scale", env);
    }
    float ddpi = 0;
    if (SDL_GetDisplayDPI(display_index, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
        // Snap to quarter steps so text renders crisply.
        return std::clamp(std::round(ddpi / 96.0 * 4) / 4, 1.0, 4.0);
    }
    return 1.0;
}

int run_window(WindowSettings const& settings, Widget& root, persist::DocumentFile& document,
               bound_dispatch::ActionHistory& history, realtime_continuity::ContinuityService& continuity)
{
    // Each widget call that has the document lent to it runs inside a dispatch binding,
    // so what it dispatched lands in the history when the call ends.
    auto lend = [&](auto&& call) {
        bound_dispatch::DispatchBinding binding(document.document(), history);
        call(document.document());
        binding.finish(root.take_pending_report());
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        spdlog::error("cannot open a window: {}", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL would back the window surface with an OpenGL texture where it can;
    // X11 takes the pixels directly (MIT-SHM), which costs far less for frames
    // painted on the CPU. Elsewhere (Wayland) the texture path is the only one.
    if (std::string_view(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "x11")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int status = 0;
    {
        Window window(settings);
        if (!window.ok()) {
            spdlog::error("cannot open a window: {}", SDL_GetError());
            SDL_Quit();
            return 1;
        }
        set_window_icon(window.window, settings.icon_paths);
        wake_event_type();
        SdlClipboard clipboard;
        widget::install_system_clipboard(&clipboard);
        SDL_StartTextInput();
        Theme theme = Theme::dark();
        auto const dump_path = access_dump_path();
        search::PaletteHost search(&clipboard);
        NoticeBanner banner;
        if (settings.notice) banner.show(*settings.notice, std::chrono::steady_clock::now());
        EventWait waiting(window.window);
        DesktopSurfaces surfaces(window.window, window.scale);
        auto deliver_surface_event = [&](floating_surface::SurfaceEvent const& event) {
            if (auto* host = root.floating_surface_host())
                lend([&](crdt::Document& doc) { host->handle_surface_event(event, doc); });
        };
        bool running = true;
        bool frame_due = true;
        auto last_frame = std::chrono::steady_clock::now() - frame_interval;
        while (running) {
            bool animating = root.needs_animation_frame();
            // Wake in time to take an expiring notice down.
            if (auto until = banner.expires(); until && std::chrono::steady_clock::now() >= *until) frame_due = true;
            SDL_Event event;
            bool have = frame_due || animating ? SDL_PollEvent(&event) : waiting.next(event, idle_wait_ms);
            while (have) {
                if (auto input = surfaces.observe(event)) {
                    deliver_surface_event(*input);
                    frame_due = true;
                    have = SDL_PollEvent(&event);
                    continue;
                }
                if (surfaces.owns(event)) {
                    if (auto translated = surfaces.translate(event)) deliver_surface_event(*translated);
                    frame_due = true;
                    have = SDL_PollEvent(&event);
                    continue;
                }
                if (event.type == SDL_QUIT) {
                    running = false;
                } else if (event.type == SDL_WINDOWEVENT) {
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
                    frame_due = true;
                } else if (event.type == wake_event_type()) {
                    frame_due = true;
                    if (g_restart_requested) running = false;
                }
                auto translated = translate_sdl_event(event, window.pointer_scale());
                if (event.type == SDL_DROPFILE) SDL_free(event.drop.file);
                if (translated) {
                    if (banner.consume(*translated)) {
                        frame_due = true;
                        have = SDL_PollEvent(&event);
                        continue;
                    }
                    if (auto routed = search.route(*translated, root); routed.consumed) {
                        if (routed.run) lend([&](crdt::Document& doc) { search.run(*routed.run, root, doc); });
                    } else {
                        lend([&](crdt::Document& doc) { root.handle_event(*translated, doc); });
                    }
                    frame_due = true;
                }
                have = SDL_PollEvent(&event);
            }
            iterate_glib();
            if (!running) break;
            if (!(frame_due || animating || root.take_needs_redraw())) continue;

            auto since = std::chrono::steady_clock::now() - last_frame;
            if (since < frame_interval) std::this_thread::sleep_for(frame_interval - since);
            last_frame = std::chrono::steady_clock::now();
            frame_due = false;

            if (auto* hooks = root.continuity_hooks()) continuity.frame(*hooks);
            lend([&](crdt::Document& doc) { root.sync(doc); });
            // Views never write the document, so every change of this frame is
            // known here: on disk, then out to peers, before any drawing.
            if (auto saved = document.save_changes(); !saved)
                spdlog::error("cannot save the document: {}", saved.error());
            if (auto* sharing = sync::active_client()) sharing->flush();
            Size size = window.logical_size();
            if (auto* host = root.floating_surface_host()) surfaces.report_host_area(*host);
            if (auto laid = root.build_layout(size); !laid) {
                spdlog::error("layout failed: {}", laid.error());
                status = 1;
                break;
            }
            root.apply_layout(Rect{0, 0, size.width, size.height});
            window.present(root, search, theme, banner);
            if (auto* host = root.floating_surface_host()) surfaces.frame(*host, theme, deliver_surface_event);
            if (dump_path)
                if (auto written = write_access_tree_if_changed(*dump_path, search.accessibility(root)); !written)
                    spdlog::error("cannot write the accessibility tree: {}", written.error());
        }
        lend([&](crdt::Document& doc) { root.closing(doc); });
        if (auto saved = document.save_changes(); !saved)
            spdlog::error("cannot save the document: {}", saved.error());
        SDL_StopTextInput();
        widget::install_system_clipboard(nullptr);
    }
    SDL_Quit();
    return status;
}

} // namespace orvo_ui::launch
