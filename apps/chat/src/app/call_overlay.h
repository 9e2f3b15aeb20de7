#pragma once

// What the window keeps to show a call: the card's participant list
// transition, the card's size and the desktop surface's state, the call
// channel's participants as the last sync read them, and the pictures made
// from decoded video frames.

#include "model/records.h"
#include "ui/anim/transition.h"
#include "ui/core/geometry.h"
#include "ui/floating_surface/surface_request.h"
#include "ui/image/decoded_image.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace chat {

// A video frame turned into something paintable, kept until a newer frame arrives.
struct FramePicture {
    std::uint64_t id = 0;
    orvo_ui::image_store::DecodedImage image;
};

struct CallOverlay {
    orvo_ui::animation::animated::Transition participants_reveal;
    float participants_progress = 0;
    bool participants_animating = false;
    bool reveal_initialised = false;
    bool reveal_target = false;
    std::optional<float> reveal_pinned; // screenshots fix the list's progress

    orvo_ui::Size card_size;
    orvo_ui::Rect host_area; // empty until the desktop reports it
    std::optional<orvo_ui::floating_surface::FloatingSurfaceRequest> pending_surface_request;

    // The call channel's participants, read from the document by each sync.
    std::vector<CallParticipant> participants;
    // Where the desktop surface's hit regions begin, after the window's own.
    std::optional<std::size_t> surface_regions_from;
    // The node id that has keyboard focus in the desktop surface's own window.
    std::optional<std::string> surface_focus;

    // Where the last stage put the local tile: the self view's place while expanded.
    orvo_ui::Rect stage_local_tile;
    // The stage header's height, measured again only when what it depends on changes.
    struct HeaderMetrics {
        float scale = 0;
        std::uint64_t font_revision = 0;
        std::uint64_t catalog_revision = 0;
        double height = 0;
    };
    std::optional<HeaderMetrics> header_height;

    std::map<std::string, FramePicture, std::less<>> camera_pictures;
    std::map<std::string, FramePicture, std::less<>> screen_pictures;
};

} // namespace chat
