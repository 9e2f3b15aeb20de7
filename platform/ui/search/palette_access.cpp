// The palette as assistive technology sees it: the query field, then one node
// per result under its group's name, the selected one marked.

#include "ui/search/palette.h"

namespace orvo_ui::search {

AccessNode Palette::accessibility() const
{
    AccessNode root;
    root.id = "search-palette";
    root.role = AccessRole::Group;
    root.label = "Search";
    root.rect = m_card;

    AccessNode input;
    input.id = std::string(input_node_id);
    input.role = AccessRole::TextInput;
    input.label = "Search";
    input.description = m_input.text();
    input.states.focused = m_input.focused();
    input.states.focusable = true;
    input.rect = m_input_rect;

    AccessNode list;
    list.id = "search-results";
    list.role = AccessRole::List;
    list.label = "Results";
    list.rect = m_list;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        auto const& row = m_rows[m_shown[i]];
        AccessNode item;
        item.id = std::string(result_node_prefix) + row.key;
        item.role = AccessRole::ListItem;
        item.label = row.result.title;
        item.description = row.result.group + (row.result.detail ? ": " + *row.result.detail : std::string());
        item.states.selected = m_selected == i;
        if (i < m_row_rects.size()) {
            Rect r = m_row_rects[i];
            r.x += m_card.x;
            r.y += m_list.y - m_scroll;
            Rect visible = r.intersect(m_list);
            item.states.hidden = visible.empty();
            item.rect = visible;
        } else {
            item.states.hidden = true;
        }
        list.children.push_back(std::move(item));
    }
    return std::move(root).with_children({std::move(input), std::move(list)});
}

} // namespace orvo_ui::search
