#include "ui/search/palette_host.h"

namespace orvo_ui::search {

Routed PaletteHost::route(Event const& event, Widget& root)
{
    if (!m_palette.is_open()) {
        if (!Palette::is_toggle(event)) return {};
        m_palette.open(root.search_providers());
        return {true, std::nullopt};
    }
    auto response = m_palette.handle_event(event);
    return {response.consumed, std::move(response.run)};
}

void PaletteHost::run(orvo_actions::action::EncodedAction const& action, Widget& root, crdt::Document& doc)
{
    m_palette.finish(root.handle_operation(orvo_actions::action::OperationType::View, action.kind, action.payload, doc));
}

void PaletteHost::draw(Painter& painter) { m_palette.draw(painter); }

AccessNode PaletteHost::accessibility(Widget const& root) const
{
    auto tree = root.accessibility();
    if (m_palette.is_open()) tree.children.push_back(m_palette.accessibility());
    return tree;
}

} // namespace orvo_ui::search
