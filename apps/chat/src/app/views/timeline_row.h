#pragma once

// Painting one timeline row and its parts (reactions, thread summary); the
// rows' geometry comes from timeline_layout.

#include "app/views/frame.h"
#include "app/views/timeline_layout.h"

namespace chat::views {

// A day's label in a pill centred on `center_y`, with hairlines out to the conversation's sides.
void draw_day_divider(orvo_ui::Painter& painter, orvo_ui::Rect const& conversation, double center_y, std::string const& label);

// The inline edit input's width: its card then ends where the composer card does.
double edit_input_width(double text_width);

void draw_timeline_row(ChatApp& app, orvo_ui::Painter& painter, TimelineLayout const& layout, VisibleRow const& visible);

// The reactions row of a timeline message, from `left` at `top`.
void draw_reaction_chips(ChatApp& app, orvo_ui::Painter& painter, Message const& message, double left, double top,
                         double height);
// The thread summary bar of a root message.
void draw_thread_summary(ChatApp& app, orvo_ui::Painter& painter, Message const& root, ThreadSummary const& summary,
                         orvo_ui::Rect const& bar);

} // namespace chat::views
