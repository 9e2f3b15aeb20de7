#pragma once

// Puts the search palette between a window's events and its root widget:
// Ctrl+K asks the root for its providers and opens the palette; while open it
// takes every event; a chosen result's action goes to the root's operation
// handler as a view operation.

#include "actions/encoded_action.h"
#include "ui/search/palette.h"
#include "ui/widget/widget.h"

#include <optional>

namespace orvo_ui::search {

struct Routed {
    bool consumed = false;
    // An action to run with the document lent: pass it to `run`.
    std::optional<orvo_actions::action::EncodedAction> run;
};

class PaletteHost {
public:
    explicit PaletteHost(widget::Clipboard* clipboard = nullptr) : m_palette(clipboard) {}

    Routed route(Event const& event, Widget& root);
    void run(orvo_actions::action::EncodedAction const& action, Widget& root, crdt::Document& doc);

    // Over everything the root drew.
    void draw(Painter& painter);
    // The root's tree, with the open palette as its last child.
    AccessNode accessibility(Widget const& root) const;

    Palette& palette() { return m_palette; }

private:
    Palette m_palette;
};

} // namespace orvo_ui::search
