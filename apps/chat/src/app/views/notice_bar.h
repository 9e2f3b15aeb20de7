#pragma once

// The notice a deletion leaves above the composer: "Message deleted · Undo".

#include "app/views/frame.h"

#include <chrono>

namespace chat::views {

void draw_deletion_notice(ChatApp& app, orvo_ui::Painter& painter, orvo_ui::Rect const& composer,
                          std::chrono::steady_clock::time_point now);

} // namespace chat::views
