#pragma once

// What the floating-surface service asks of an application that has cards to
// float: the requests for new desktop surfaces, the surfaces it wants shown,
// painting them, and what happened to them on the desktop.

#include "ui/core/event.h"
#include "ui/core/geometry.h"
#include "ui/floating_surface/protocol_rect.h"
#include "ui/floating_surface/surface_request.h"
#include "ui/paint/painter.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace crdt {
class Document;
}

namespace orvo_ui::floating_surface {

// A surface the application wants on the desktop, in window coordinates.
struct SurfaceEntry {
    std::string surface_id;
    Rect content_rect;
    Rect outer_rect; // what the surface covers: the card, its chrome and a margin
    bool operator==(SurfaceEntry const&) const = default;
};

namespace surface_event {

// The surface was placed or moved; `rect` is its content rectangle.
struct Configured {
    ProtocolRect rect;
    bool shown = true;
};
// The surface is visible on the desktop.
struct Shown {
    ProtocolRect rect;
};
// The desktop could not keep the surface: the application takes the card back.
struct AdoptionRequested {};
// The user closed the surface: the card goes back into the window.
struct ReattachRequested {};
// Input on the surface: pointer events in the window's logical coordinates, and
// the keys pressed while the surface has the keyboard.
struct Input {
    Event event;
};

} // namespace surface_event

struct SurfaceEvent {
    std::string surface_id;
    std::variant<surface_event::Configured, surface_event::Shown, surface_event::AdoptionRequested,
                 surface_event::ReattachRequested, surface_event::Input>
        kind;
};

class FloatingSurfaceHost {
public:
    virtual ~FloatingSurfaceHost() = default;
    // A surface to open, asked for once; taking it empties the slot.
    virtual std::optional<FloatingSurfaceRequest> take_surface_request() = 0;
    // The surfaces that should exist now; any other is closed.
    virtual std::vector<SurfaceEntry> floating_surfaces() const = 0;
    // Paints one surface; the painter's coordinates are the window's.
    virtual void paint_surface(std::string_view surface_id, Painter& painter) = 0;
    // The area the application may place attached cards in, in window coordinates.
    virtual void set_host_area(Rect area) = 0;
    virtual void handle_surface_event(SurfaceEvent const& event, crdt::Document& doc) = 0;
};

} // namespace orvo_ui::floating_surface
