// Routing of pointer, wheel and key events: the open context menu first, then
// hit-testing against what the last draw recorded, the text inputs, the
// keyboard focus cursor and the application keys.

#include "app/chat_app.h"

#include "app/call_card_drag.h"
#include "app/attachment_flow.h"
#include "crdt/document.h"

#include <algorithm>
#include <chrono>

namespace chat {

namespace {

// With the lines unit, each wheel line moves the timeline by this many layout points; pixel deltas
// are divided by zoom instead, as route_wheel shows.
constexpr double line_height = 44;  // what one wheel line scrolls
// Only rightward travel counts, measured in zoom-scaled coordinates between press and release.
constexpr double swipe_delete = 88; // a channel row dragged this far is deleted
// A release between swipe_click and swipe_delete does nothing: the row is neither opened nor
// deleted.
constexpr double swipe_click = 6;   // a smaller movement is a click

// Checks the alternative's position inside the ChatControl variant, so it depends on declaration
// order; inserting or reordering alternatives changes which controls get call hover tracking.
bool is_call_control(ChatControl const& control) { return control.index() >= 27 && control.index() <= 33; }

// These are the controls that put a caret in a text field; presses on them are forwarded to the
// active input, and a focus cursor resting on one lets Enter and space reach the field.
bool is_text_focus(ChatControl const& control)
{
    return std::holds_alternative<control::FocusRename>(control) || std::holds_alternative<control::FocusEdit>(control) ||
           std::holds_alternative<control::FocusProfileName>(control) ||
           std::holds_alternative<control::FocusMain>(control) || std::holds_alternative<control::FocusThread>(control);
}

// Converts window coordinates into the unzoomed space the hit regions use; a zoom of zero or below
// is taken as 1 to avoid dividing by it. At zoom 2, (200, 100) becomes (100, 50).
orvo_ui::Point scaled(orvo_ui::Point p, double zoom)
{
    double const z = zoom > 0 ? zoom : 1.0;
    return {p.x / z, p.y / z};
}

} // namespace

bool ChatApp::handle_event(orvo_ui::Event const& event, crdt::Document& doc)
{
    // An open context menu sees every event first and swallows whatever it consumes, so those
    // events never reach the window beneath it.
    if (context_menu && offer_to_context_menu(event, doc)) return true;
    return std::visit(
        [&](auto const& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, orvo_ui::PointerMove>) return route_pointer_move(e);
            else if constexpr (std::is_same_v<E, orvo_ui::PointerDown>) {
                if (e.button == orvo_ui::MouseButton::Left) return route_pointer_down(e, doc);
                // Other buttons are not consumed; a right press opens the context menu for the
                // region under it, and a press on empty space falls through.
                if (e.button != orvo_ui::MouseButton::Right) return false;
                auto const at = scaled(e.position, zoom);
                auto const hit = hit_test(window_regions(), at);
                if (!hit) return false;
                open_context_menu(*hit, at);
                return true;
            } else if constexpr (std::is_same_v<E, orvo_ui::PointerUp>) return route_pointer_up(e, doc);
            else if constexpr (std::is_same_v<E, orvo_ui::PointerLeave>) {
                // Setting the pointer to (-1, -1) puts it outside every region, so no hover
                // highlight stays lit; the event is still reported as unconsumed.
                tooltip_host.clear();
                pointer = {-1, -1};
                needs_redraw = true;
                return false;
            } else if constexpr (std::is_same_v<E, orvo_ui::Wheel>) return route_wheel(e);
            else if constexpr (std::is_same_v<E, orvo_ui::KeyDown>) return redraw_if(route_key(e, doc));
            else if constexpr (std::is_same_v<E, orvo_ui::TextInputEvent> || std::is_same_v<E, orvo_ui::TextEditingEvent>)
                return redraw_if(route_text(event, doc));
            else if constexpr (std::is_same_v<E, orvo_ui::FileDrop>) {
                // A dropped file is always consumed, whatever the drop flow does with its path.
                drop_file(*this, e.path);
                needs_redraw = true;
                return true;
            }
            else return false;
        },
        event);
}

bool ChatApp::redraw_if(bool consumed)
{
    if (consumed) needs_redraw = true;
    return consumed;
}

bool ChatApp::offer_to_context_menu(orvo_ui::Event const& event, crdt::Document& doc)
{
    auto& open = *context_menu;
    // The menu is dropped as soon as it reports closed, so a closed menu never intercepts later
    // events.
    if (!open.menu.is_open()) {
        context_menu.reset();
        return false;
    }
    auto const response = open.menu.handle_event(event);
    needs_redraw = needs_redraw || response.consumed || response.chosen;
    if (response.chosen) {
        // Kind, id and position are copied out before reset, because reset destroys the object
        // `open` refers to. The menu closes and the event counts as consumed even when the
        // permission check refuses the action.
        auto const kind = open.kind;
        auto const id = open.id;
        auto const at = open.at;
        context_menu.reset();
        if (permissions.check()) carry_out_menu_item(doc, kind, id, *response.chosen, at);
        return true;
    }
    if (!open.menu.is_open()) context_menu.reset();
    return response.consumed;
}

bool ChatApp::route_pointer_move(orvo_ui::PointerMove const& e)
{
    auto const at = scaled(e.position, zoom);
    // This is the region under the previous pointer position, read before pointer is overwritten,
    // so the end of the method can tell whether the hover moved to another region.
    auto const before = hit_index(window_regions(), pointer);
    pointer = at;

    std::optional<orvo_ui::widget::tooltip::TooltipArea> area;
    // The search runs from the back, so where tooltip areas overlap, the one recorded last wins.
    for (auto it = tooltip_areas.rbegin(); it != tooltip_areas.rend(); ++it)
        if (it->rect.contains(at)) {
            area = *it;
            break;
        }
    tooltip_host.on_pointer(at, area, std::chrono::steady_clock::now());
    // An ongoing call-card drag takes the move for itself; hover, swipe and scrollbar updates are
    // skipped.
    if (continue_card_drag(*this, at)) return true;

    auto const hit = hit_test(window_regions(), at);
    std::optional<ChatControl> call_hover;
    if (hit && is_call_control(*hit)) call_hover = hit;
    // Only call controls are tracked for hover; any change, including moving off them, requests a
    // redraw.
    if (call_hover != hovered_call_control) {
        hovered_call_control = call_hover;
        needs_redraw = true;
    }
    // A swipe only records the current point here; whether it deletes, opens or does nothing is
    // decided on release in finish_swipe.
    if (channel_swipe) {
        channel_swipe->current = at;
        needs_redraw = true;
    }
    if (scrollbar.drag_from_y) {
        timeline_scroll = scroll_for_drag(scrollbar.drag_from_scroll, at.y - *scrollbar.drag_from_y,
                                          scrollbar.track.height, scrollbar.content_height,
                                          scrollbar.track.height + 8);
        // Scroll 0 is the newest end, so a drag that lands within half a point of it turns
        // following back on.
        follow_latest = timeline_scroll <= 0.5;
        scrollbar.last_scrolled = std::chrono::steady_clock::now();
        needs_redraw = true;
        return true;
    }
    // The text inputs get the move in scaled coordinates, so a selection drag started in a field
    // keeps extending; the move is still returned as unconsumed.
    orvo_ui::Event const moved = orvo_ui::PointerMove {at, e.modifiers};
    for (auto* input : {&composer, &thread_composer, &rename_input, &edit_input, &profile.name_input})
        if (input->handle_event(moved)) needs_redraw = true;
    // Hover highlights follow the region under the pointer.
    if (hit_index(window_regions(), at) != before) needs_redraw = true;
    return false;
}

bool ChatApp::route_pointer_down(orvo_ui::PointerDown const& e, crdt::Document& doc)
{
    // Any press drops the keyboard focus cursor and hides the tooltip before hit-testing, even
    // when it lands on nothing.
    set_focus_cursor(std::nullopt);
    tooltip_host.clear();
    auto const at = scaled(e.position, zoom);
    auto hit = hit_test(window_regions(), at);
    if (!hit) return false;
    needs_redraw = true;
    if (auto const* row = std::get_if<control::Channel>(&*hit)) {
        // Rows of the workspace's channel list can be swiped away; activation waits for the release.
        auto const* channel = model.channel(row->channel);
        // Channel rows of other workspaces, and all rows while the inbox is open, skip the swipe
        // and are activated immediately below.
        if (!inbox_open && channel && channel->workspace == current_workspace) {
            channel_swipe = ChannelSwipe {row->channel, at, at};
            return true;
        }
    }
    if (std::holds_alternative<control::CallDragHandle>(*hit)) {
        begin_card_drag(*this, at);
        return true;
    }
    if (std::holds_alternative<control::TimelineScrollbar>(*hit)) {
        scrollbar.drag_from_y = at.y;
        scrollbar.drag_from_scroll = timeline_scroll;
        return true;
    }
    // The pointer is updated only for presses that reach activation; the drags started above keep
    // the old value until the next move.
    pointer = at;
    // hit is a local copy, so the anchor set here travels with the control into activate.
    if (auto* history = std::get_if<control::EditHistory>(&*hit)) history->anchor = at; // opens where clicked
    activate(*hit, doc);
    // This runs after activate, and the press goes to one field, chosen by the same precedence
    // route_key uses: profile name, rename, message edit, thread composer, then main composer.
    if (is_text_focus(*hit)) {
        orvo_ui::Event const press = orvo_ui::PointerDown {at, e.button, e.clicks, e.modifiers};
        if (profile.open) profile.name_input.handle_event(press);
        else if (rename_target) rename_input.handle_event(press);
        else if (editing_message) edit_input.handle_event(press);
        else if (thread_composer_active()) thread_composer.handle_event(press);
        else composer.handle_event(press);
    }
    return true;
}

bool ChatApp::route_pointer_up(orvo_ui::PointerUp const& e, crdt::Document& doc)
{
    if (e.button != orvo_ui::MouseButton::Left) return false;
    auto const at = scaled(e.position, zoom);
    orvo_ui::Event const release = orvo_ui::PointerUp {at, e.button, e.modifiers};
    // The card drag is ended on every left release. Every input gets the release, so a selection
    // drag ends even when the pointer has left its field.
    bool const dropped = end_card_drag(*this);
    for (auto* input : {&composer, &thread_composer, &rename_input, &edit_input, &profile.name_input})
        input->handle_event(release);
    // Ending a scrollbar drag consumes the release before any swipe handling.
    if (std::exchange(scrollbar.drag_from_y, std::nullopt)) {
        needs_redraw = true;
        return true;
    }
    // Without a swipe, the release is consumed only if it dropped the call card.
    if (!channel_swipe) return dropped;
    channel_swipe->current = at;
    finish_swipe(doc);
    return true;
}

void ChatApp::finish_swipe(crdt::Document& doc)
{
    // The swipe is cleared first, so it is gone even when its channel was removed in the meantime.
    auto const swipe = *std::exchange(channel_swipe, std::nullopt);
    needs_redraw = true;
    if (!model.channel(swipe.channel)) return;
    // Leftward motion clamps to 0 and counts as a click. For a press at x 100, a release at 200
    // gives 100 ≥ 88, and the channel goes through menu item 1 under the context menu's permission
    // check. A release at 140 gives 40, which does nothing. A release at 103 gives 3, which opens
    // the row.
    double const d = std::max(swipe.current.x - swipe.press.x, 0.0);
    if (d >= swipe_delete) {
        if (permissions.check()) carry_out_menu_item(doc, MenuTargetKind::Channel, swipe.channel, 1);
    } else if (d < swipe_click) {
        activate(control::Channel {swipe.channel}, doc);
    }
}

bool ChatApp::route_wheel(orvo_ui::Wheel const& e)
{
    double const z = zoom > 0 ? zoom : 1.0;
    // Three lines scroll 3 × 44 = 132; a 60-pixel delta at zoom 2 scrolls 30. Scroll never drops
    // below 0. Only a positive delta, which moves away from the newest end, stops following;
    // scrolling back does not resume it.
    double const delta = e.unit == orvo_ui::WheelUnit::Lines ? e.dy * line_height : e.dy / z;
    if (delta == 0) return false;
    timeline_scroll = std::max(0.0, timeline_scroll + delta);
    if (delta > 0) follow_latest = false;
    scrollbar.last_scrolled = std::chrono::steady_clock::now();
    needs_redraw = true;
    return true;
}

bool ChatApp::route_key(orvo_ui::KeyDown const& key, crdt::Document& doc)
{
    using orvo_ui::Key;
    orvo_ui::Event const event = key;
    // The profile card, rename field and message edit are modal in that order: while one is open
    // it takes every key, and none of the keys below run.
    if (profile.open) {
        if (key.key == Key::Escape) close_profile_card();
        else if (key.key == Key::Enter) {
            if (commit_profile_name()) close_profile_card();
        } else profile.name_input.handle_event(event);
        return true;
    }
    if (rename_target) {
        if (key.key == Key::Escape) cancel_rename();
        else if (key.key == Key::Enter) commit_rename(doc);
        else rename_input.handle_event(event);
        return true;
    }
    if (editing_message) {
        if (key.key == Key::Escape) cancel_edit();
        else if (key.key == Key::Enter && !key.modifiers.shift) save_edit(doc);
        else edit_input.handle_event(event);
        return true;
    }
    // Mention and undo keys come before timeline and focus keys, so while suggestions are open,
    // Tab picks a person instead of moving the focus cursor.
    if (route_mention_key(key, doc)) return true;
    if (route_undo_key(key, doc)) return true;
    if (key.key == Key::End && key.modifiers.ctrl) {
        timeline_scroll = 0;
        follow_latest = true;
        return true;
    }
    if (key.key == Key::Tab) {
        move_focus_cursor(key.modifiers.shift);
        return true;
    }
    // Enter activates the node under the focus cursor unless that node is a text field; a stale
    // index past the node list falls through to the keys below.
    if (focus_cursor && key.key == Key::Enter && !focus_on_text_field()) {
        auto const nodes = synthetic_nodes();
        if (*focus_cursor < nodes.size()) {
            activate(nodes[*focus_cursor].control, doc);
            return true;
        }
    }
    // With permission and no popup, Escape and plain Enter are handled here, and every other key,
    // Shift+Enter included, goes to the composer.
    if (permissions.check() && !popup_open()) {
        if (key.key == Key::Escape) {
            run_escape_chain();
            return true;
        }
        if (key.key == Key::Enter && !key.modifiers.shift) {
            send(doc);
            return true;
        }
        return route_to_composer(event, doc);
    }
    // Otherwise Escape still runs and an open popup swallows the rest. Without permission, Enter
    // calls send, and Shift+Enter inserts a newline into the active composer; other keys stay
    // unconsumed.
    if (key.key == Key::Escape) {
        run_escape_chain();
        return true;
    }
    if (popup_open()) return true;
    if (key.key == Key::Enter) {
        if (key.modifiers.shift) (thread_composer_active() ? thread_composer : composer).insert_at_cursor("\n");
        else send(doc);
        return true;
    }
    return false;
}

// Typed text and input-method composition follow the same precedence as keys.
bool ChatApp::route_text(orvo_ui::Event const& event, crdt::Document& doc)
{
    if (profile.open) return profile.name_input.handle_event(event);
    if (rename_target) return rename_input.handle_event(event);
    if (editing_message) return edit_input.handle_event(event);
    auto const* typed = std::get_if<orvo_ui::TextInputEvent>(&event);
    // Space on a focused node that is not a text field activates it, as Enter does in route_key.
    if (typed && typed->text == " " && focus_cursor && !focus_on_text_field()) {
        auto const nodes = synthetic_nodes();
        if (*focus_cursor < nodes.size()) {
            activate(nodes[*focus_cursor].control, doc);
            return true;
        }
    }
    // An open popup swallows typed text; without permission the text is left unconsumed.
    if (popup_open()) return true;
    if (!permissions.check()) return false;
    return route_to_composer(event, doc);
}

bool ChatApp::route_to_composer(orvo_ui::Event const& event, crdt::Document&)
{
    auto& input = thread_composer_active() ? thread_composer : composer;
    // The draft is written and suggestions recomputed after every event, consumed or not, so both
    // follow each keystroke and caret move.
    bool const consumed = input.handle_event(event);
    write_draft_if_changed();
    update_mention_suggestions();
    return consumed;
}

// While people are suggested for an "@" word, the arrows, Enter, Tab and Escape are theirs.
bool ChatApp::route_mention_key(orvo_ui::KeyDown const& key, crdt::Document& doc)
{
    using orvo_ui::Key;
    auto& list = mention_suggestions;
    // While a popup is open, keys pass through even if suggestions are listed.
    if (!list.open() || popup_open()) return false;
    auto const count = list.matches.size();
    switch (key.key) {
    // Adding count before subtracting keeps the unsigned index from wrapping: with 3 matches, Up
    // from 0 gives (0 + 3 - 1) % 3 = 2, and Down from 2 gives 0.
    case Key::Up: list.selected = (list.selected + count - 1) % count; return true;
    case Key::Down: list.selected = (list.selected + 1) % count; return true;
    case Key::Enter:
    case Key::Tab:
        // Shift+Enter and Shift+Tab are left to the later routes.
        if (key.modifiers.shift) return false;
        choose_mention(doc, list.selected);
        return true;
    case Key::Escape:
        // Escape remembers where the dismissed "@" stood and empties the list; it reads query, so
        // it relies on an open list having one.
        list.dismissed_at = list.query->at;
        list.query.reset();
        list.matches.clear();
        return true;
    default: return false;
    }
}

// Ctrl+Z undoes the last change to the document, unless the composer has typing of its own to undo.
bool ChatApp::route_undo_key(orvo_ui::KeyDown const& key, crdt::Document& doc)
{
    if (!key.modifiers.ctrl || key.key != orvo_ui::Key::Character) return false;
    // Ctrl+Y and Ctrl+Shift+Z redo, and Ctrl+Z undoes; other Ctrl characters are not consumed
    // here.
    bool const redo = key.character == U'y' || (key.character == U'z' && key.modifiers.shift);
    if (key.character != U'z' && !redo) return false;
    auto const& input = thread_composer_active() ? thread_composer : composer;
    // Returning false lets the key travel on, through route_to_composer, to the composer that
    // holds the typing.
    if (input.focused() && !input.text().empty()) return false;
    if (redo) redo_last(doc);
    else undo_last(doc);
    return true;
}

// A composer or field reached with Tab takes every key, Enter and space included.
bool ChatApp::focus_on_text_field() const
{
    if (!focus_cursor) return false;
    auto const nodes = synthetic_nodes();
    // A stale index past the node list counts as not being a text field.
    return *focus_cursor < nodes.size() && is_text_focus(nodes[*focus_cursor].control);
}

void ChatApp::set_focus_cursor(std::optional<std::size_t> index)
{
    // Ring, node id and message are cleared first, so a cleared or out-of-range index leaves no
    // stale highlight; an index past the node list resets the cursor to none.
    focus_cursor = index;
    focus_ring.reset();
    focused_node.clear();
    focused_message.reset();
    if (!index) return;
    auto const nodes = synthetic_nodes();
    if (*index >= nodes.size()) {
        focus_cursor.reset();
        return;
    }
    auto const& node = nodes[*index];
    focus_ring = node.region;
    focused_node = node.id;
    focused_message = control_message(node.control);
    // Landing on a composer node picks which composer is active, and update_focus applies that
    // choice. Any other node unfocuses both composers, so typed text does not go to a field while
    // the cursor is elsewhere.
    if (std::holds_alternative<control::FocusThread>(node.control)) {
        thread_composer_focused = true;
        update_focus();
    } else if (std::holds_alternative<control::FocusMain>(node.control)) {
        thread_composer_focused = false;
        update_focus();
    } else {
        composer.set_focused(false);
        thread_composer.set_focused(false);
    }
    needs_redraw = true;
}

void ChatApp::move_focus_cursor(bool backwards)
{
    auto const nodes = synthetic_nodes();
    auto const count = nodes.size();
    // The detached call card's controls take focus in the card's own window.
    auto const in_window = [&](std::size_t i) { return nodes[i].region < window_regions().size(); };
    std::size_t next = 0;
    // With no cursor or a stale one, Tab starts at the first node and Shift+Tab at the last;
    // otherwise the cursor steps with wrap-around, so forward from node 4 of 5 lands on 0.
    if (!focus_cursor || *focus_cursor >= count) next = backwards ? count - 1 : 0;
    else next = backwards ? (*focus_cursor + count - 1) % count : (*focus_cursor + 1) % count;
    // Each node is tried at most once; if none is in this window, the cursor is cleared.
    for (std::size_t tried = 0; tried < count; ++tried) {
        if (in_window(next)) {
            set_focus_cursor(next);
            return;
        }
        next = backwards ? (next + count - 1) % count : (next + 1) % count;
    }
    set_focus_cursor(std::nullopt);
}

} // namespace chat
