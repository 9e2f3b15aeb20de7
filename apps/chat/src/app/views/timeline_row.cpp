/*
 * Draws one timeline row top to bottom from its TimelineRow heights. The parts are an optional day
 * divider, a highlight, the avatar and author line for a group's first message, a pin, the body or
 * the inline edit card, the edited mark, an attachment, reactions, a thread summary and the
 * message bar. The y cursor advances by the same heights the cache summed, so drawing matches
 * layout. The message-menu region is pushed with the region index recorded before the row's
 * controls. Each row's rect, clipped to the conversation, is appended to app.message_rects.
 */
#include "app/views/timeline_row.h"
#include "app/views/text_styles.h"

#include "app/chat_app.h"
#include "app/views/attachment_card.h"
#include "app/views/message_bar.h"
#include "app/views/show_more.h"
#include "app/views/timeline_people.h"
#include "ui/text/rich_text.h"
#include "ui/paint/surface.h"
#include "ui/widget/button.h"

#include <algorithm>

namespace chat::views {

namespace {

using orvo_ui::Painter;
using orvo_ui::Rect;
using orvo_ui::TextStyle;


// A mention of the local user gets a background mixed from the person's colour and the surface
// with weight 0.78, and text adjusted to contrast 3.0 against that background. Other mentions get
// text adjusted to 4.5 against the surface.
std::vector<orvo_ui::richtext::Span> styled_spans(ChatApp const& app, orvo_ui::Theme const& theme, Message const& message,
                                                  std::string_view shown, orvo_ui::Color surface)
{
    std::vector<orvo_ui::richtext::Span> spans;
    for (auto const& range : styled_mentions(shown, message.mentions)) {
        auto colour = person_fill(app, theme, range.person);
        orvo_ui::richtext::Span span {.start = range.start, .end = range.end};
        if (app.local_identity.is_local(range.person)) {
            auto background = orvo_ui::mix(colour, surface, 0.78);
            span.background = background;
            span.color = orvo_ui::adjust_for_contrast(colour, background, 3.0);
        } else {
            span.color = orvo_ui::adjust_for_contrast(colour, surface, 4.5);
        }
        spans.push_back(span);
    }
    return spans;
}

// Author line: name in the author's colour, clock time bottom-aligned one padding unit to its right.
void draw_author_line(ChatApp& app, Painter& painter, Message const& message, double left, double top)
{
    auto const& theme = painter.theme();
    auto name_style = wrapped_text(14.5, readable_person_color(app, theme, message.author, theme.window));
    name_style.weight = orvo_ui::FontWeight::Semibold;
    auto name = author_name(app, message.author);
    auto name_size = painter.text(name, {left, top}, name_style);
    auto time_style = wrapped_text(11.5, theme.muted_text);
    auto& text = painter.text_renderer();
    // Shifting the smaller time text down by the baseline difference puts both texts on one
    // baseline.
    double baseline_gap = text.baseline(name, name_style) - text.baseline("0", time_style);
    painter.text(clock_time(message.ts, time_view(app.local_times)), {left + name_size.width + theme.metrics.padding_unit, top + baseline_gap},
                 time_style);
}

// Draws the same shown part the cache measured, expanded or cut, and places the "Show more" line
// right under the drawn height.
void draw_body(ChatApp& app, Painter& painter, Message const& message, double left, double top, double width)
{
    auto const& theme = painter.theme();
    auto style = wrapped_text(15, theme.text, width);
    auto shown = shown_body(message.text, app.expanded_bodies.contains(message.id));
    double height = 0;
    if (message.mentions.empty()) {
        height = painter.text(shown.text, {left, top}, style).height;
    } else {
        auto layout = orvo_ui::richtext::RichTextLayout::shape(painter.text_renderer(), shown.text,
                                                               styled_spans(app, theme, message, shown.text, theme.window), style);
        painter.rich_text(layout, {left, top});
        height = layout.height();
    }
    if (shown.expandable) draw_show_more(app, painter, message.id, shown, {left, top + height});
}

// The inline edit card with its input, hint and the two buttons; answers the height drawn.
void draw_edit_card(ChatApp& app, Painter& painter, TimelineLayout const& layout, TimelineRow const& row, double top)
{
    auto const& theme = painter.theme();
    double z = layout.z;
    double const input_width = edit_input_width(layout.text_width);
    // The card reaches 10 past the input on each side and 8 above and below it, which is the +16
    // the row adds.
    Rect card = Rect::from_edges(layout.text_left - 10, top, layout.text_left + input_width + 10,
                                 top + row.body_height + 16);
    painter.fill_rounded(card, 10, theme.card);
    painter.stroke_rounded(card, 10, 1.6, theme.accent);
    app.edit_input.set_placeholder("Edit message…");
    Rect input {layout.text_left, top + 8, input_width, row.body_height};
    app.edit_input.draw(painter, input);
    push_region(app, card, control::FocusEdit{});

    // The button line sits 4·z below the card; the row reserves room for it through edit_extra.
    double line_top = card.bottom() + 4 * z;
    double line_h = 24;
    // Cancel is 62 wide at the card's right edge; Save takes its preferred width 8 to its left.
    Rect cancel {card.right() - 62, line_top, 62, line_h};
    orvo_ui::widget::button::ButtonStyle button_style {.radius = 7, .text_size = 12.5};
    double save_w = orvo_ui::widget::button::Button::preferred_width(painter, "Save", button_style);
    Rect save {cancel.x - 8 - save_w, line_top, save_w, line_h};
    // A refused save says why where the hint was.
    if (auto notice = notice_for(app.composer_notice, ComposerNotice::Input::Edit, row.message_id))
        painter.text(*notice, {layout.text_left, line_top + 5},
                     ellipsized_text(11, theme.danger, std::max(save.left() - 8 - layout.text_left, 1.0)));
    else
        painter.text("Enter to save · Esc to cancel", {layout.text_left, line_top + 5}, wrapped_text(11, theme.muted_text));
    button_style.selected = true;
    orvo_ui::widget::button::Button::paint(painter, save, "Save", button_style);
    // Reset so that Cancel paints unselected.
    button_style.selected = false;
    orvo_ui::widget::button::Button::paint(painter, cancel, "Cancel", button_style);
    push_region(app, save, control::EditSave{});
    push_region(app, cancel, control::EditCancel{});
}

void draw_edited_mark(ChatApp& app, Painter& painter, Message const& message, double left, double top)
{
    auto style = wrapped_text(11.5, painter.theme().muted_text);
    auto size = painter.text("(edited) · view history", {left, top}, style);
    Rect mark {left, top, size.width, 18};
    // The mark's bottom-left corner travels with the message id in the region.
    push_region(app, mark, control::EditHistory{message.id, {mark.left(), mark.bottom()}});
}

// A pinned message carries a pin at the right end of its first line.
void draw_pin_mark(Painter& painter, double conversation_right, double top)
{
    auto style = wrapped_text(12, painter.theme().muted_text);
    painter.text("📌", {conversation_right - 18 - painter.measure("📌", style).width, top}, style);
}

} // namespace

// The pill is the label padded 10 on each side and 3 above and below, centred on the conversation.
// Each separator runs from 24 inside an edge to 14 short of the pill.
void draw_day_divider(Painter& painter, Rect const& conversation, double center_y, std::string const& label)
{
    auto const& theme = painter.theme();
    auto label_style = wrapped_text(11.5, theme.muted_text);
    label_style.weight = orvo_ui::FontWeight::Semibold;
    auto size = painter.measure(label, label_style);
    double cx = (conversation.left() + conversation.right()) / 2;
    Rect pill {cx - size.width / 2 - 10, center_y - size.height / 2 - 3, size.width + 20, size.height + 6};
    orvo_ui::surface::separator(painter, conversation.left() + 24, pill.left() - 14, center_y);
    orvo_ui::surface::separator(painter, pill.right() + 14, conversation.right() - 24, center_y);
    orvo_ui::surface::card(painter, pill, pill.height / 2);
    painter.text_centered(label, pill, label_style);
}

// The text column ends 18 before the conversation's edge, the composer card 14 before it.
double edit_input_width(double text_width) { return std::max(text_width - 6, 40.0); }

void draw_timeline_row(ChatApp& app, Painter& painter, TimelineLayout const& layout, VisibleRow const& visible)
{
    auto const& theme = painter.theme();
    auto const& message = *visible.message;
    auto const& row = visible.row;
    double conv_left = layout.conversation.left(), conv_right = layout.conversation.right();
    double y = visible.top;
    // The divider occupies the row's top, and everything after it starts below.
    if (row.divider_height > 0) {
        draw_day_divider(painter, layout.conversation, y + row.divider_height / 2,
                         day_label(message.ts, time_view(app.local_times)));
        y += row.divider_height;
    }

    // The highlight covers the row from below the divider down to the row's bottom.
    if (app.highlighted_message == message.id)
        painter.fill_rounded(Rect::from_edges(conv_left + 4, y, conv_right - 4, visible.top + row_height(row)), 8,
                             theme.accent.with_alpha(0.45));
    double band_top = y;
    std::size_t const first_region = app.hit_regions.size();
    // A group's first row places the avatar 36 right of the conversation's left and 34 down, and
    // its text 14 down. Other rows start 3 down. band_top marks where the message itself begins.
    if (row.first_in_group) {
        draw_person_avatar(app, painter, message.author, {conv_left + 36, y + 34}, 20);
        y += 14;
        band_top = y;
        draw_author_line(app, painter, message, layout.text_left, y);
        y += row.header_height;
    } else {
        y += 3;
    }
    if (message.pinned) draw_pin_mark(painter, conv_right, band_top);
    if (row.editing) {
        draw_edit_card(app, painter, layout, row, y);
        // Advances past the body, the card's 16 of padding and the button line.
        y += row.body_height + 16 + row.edit_extra;
    } else if (row.body_height > 0) {
        draw_body(app, painter, message, layout.text_left, y, layout.text_width);
        // Body height plus a gap of 2.
        y += row.body_height + 2;
    }
    // A row being edited pushes no menu region; its card's regions stand in for it.
    if (!row.editing)
        push_region_below(app, first_region, Rect::from_edges(conv_left, band_top, conv_right, y),
                          control::MessageMenu{message.id});
    if (row.edited_height > 0) {
        draw_edited_mark(app, painter, message, layout.text_left, y);
        y += row.edited_height;
    }
    // The attachment card answers the height it used.
    if (message.attachment) y += draw_attachment_card(app, painter, *message.attachment, message.id, {layout.text_left, y},
                                                      layout.text_width, layout.z);
    if (row.reactions_height > 0) {
        draw_reaction_chips(app, painter, message, layout.text_left, y, reactions_row_height(layout.z));
        y += row.reactions_height;
    }
    if (row.thread_height > 0) {
        // thread_height is set only for ids that have a summary, so at() finds one.
        auto const& summary = layout.threads->at(message.id);
        double bar_h = thread_bar_height(painter.text_renderer());
        draw_thread_summary(app, painter, message, summary, {layout.text_left, y, layout.text_width, bar_h});
    }
    Rect const whole = Rect::from_edges(conv_left, visible.top, conv_right, visible.top + row_height(row));
    app.message_rects.emplace_back(message.id, whole.intersect(layout.conversation));
    // A group head's bar is anchored 4 above band_top; other rows use 1 below the row's top.
    draw_message_bar(app, painter, message, whole, row.first_in_group ? band_top - 4 : visible.top + 1);
}

} // namespace chat::views
