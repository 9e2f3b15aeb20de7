#pragma once

// The search palette: Ctrl+K opens it over the window; it queries the
// providers as the user types, shows the results under their group names with
// the best one selected, and hands the chosen result's action to its host.
// While open it owns the keyboard and the pointer.

#include "actions/encoded_action.h"
#include "ui/a11y/access_node.h"
#include "ui/core/event.h"
#include "ui/core/geometry.h"
#include "ui/paint/painter.h"
#include "ui/search/search_provider.h"
#include "ui/widget/text_input.h"
#include "ui/widget/widget.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvo_ui::search {

using provider::SearchProviders;
using provider::SearchResult;

struct PaletteRow {
    SearchResult result;
    std::string key; // the resource address the result opens
    std::size_t provider = 0;
};

struct PaletteGroup {
    std::string name;
    std::vector<std::size_t> rows; // indices into the rows, best first
};

struct PaletteResponse {
    bool consumed = false;
    // The chosen result's action, for the host to run as a view operation.
    std::optional<orvo_actions::action::EncodedAction> run;
};

class Palette {
public:
    static constexpr std::string_view input_node_id = "search-input";
    static constexpr std::string_view result_node_prefix = "search-result:";
    // Results asked of each provider at a time; more come as the selection nears the end.
    static constexpr std::uint64_t page_size = 50;
    // The most results one query shows.
    static constexpr std::uint64_t window = 256;

    explicit Palette(widget::Clipboard* clipboard = nullptr);

    // Ctrl+K, which opens the palette and closes an open one.
    static bool is_toggle(Event const& event);

    void open(SearchProviders providers);
    void close();
    bool is_open() const { return m_open; }

    PaletteResponse handle_event(Event const& event);
    // What running the chosen action came to: the palette closes, or shows why not.
    void finish(OperationOutcome const& outcome);

    // With a steady caret: the palette asks for no animation frames.
    void draw(Painter& painter);
    AccessNode accessibility() const;

    std::string const& query() const { return m_input.text(); }
    void set_query(std::string_view text);
    std::vector<PaletteRow> const& rows() const { return m_rows; }
    std::vector<PaletteGroup> const& groups() const { return m_groups; }
    // Rows in the order they are shown (group by group).
    std::vector<std::size_t> const& shown() const { return m_shown; }
    // Index into `shown`.
    std::optional<std::size_t> selected() const { return m_selected; }
    std::optional<std::string> const& error() const { return m_error; }
    Rect card_rect() const { return m_card; }

private:
    void requery();
    void load_more();
    void regroup();
    void append(std::vector<SearchResult> results, std::size_t provider);
    void move_selection(long delta);
    void select(std::size_t index);
    PaletteResponse choose(std::size_t shown_index);
    PaletteResponse handle_key(KeyDown const& key);
    PaletteResponse handle_pointer(Event const& event);
    std::optional<std::size_t> row_at(Point p) const;
    void layout(Size window);
    void keep_selection_visible();

    widget::text_input::TextInput m_input;
    SearchProviders m_providers;
    std::vector<std::optional<provider::SearchCursor>> m_next; // per provider
    std::vector<PaletteRow> m_rows;
    std::vector<PaletteGroup> m_groups;
    std::vector<std::size_t> m_shown;
    std::optional<std::size_t> m_selected;
    std::optional<std::string> m_error;
    bool m_open = false;

    // Geometry of the last draw: the card, the list viewport and each shown row.
    Rect m_card;
    Rect m_input_rect;
    Rect m_list;
    double m_scroll = 0;
    double m_content_height = 0;
    std::vector<Rect> m_row_rects;    // by shown index, in list coordinates (before scrolling)
    std::vector<std::pair<std::string, double>> m_headers; // group name, top in list coordinates
    std::optional<Point> m_pointer;
    bool m_reveal_selection = false; // scroll the selection into view at the next draw
};

} // namespace orvo_ui::search
