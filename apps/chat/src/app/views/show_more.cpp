#include "app/views/show_more.h"

#include "app/chat_app.h"
#include "app/views/frame.h"
#include "app/views/text_styles.h"

namespace chat::views {

namespace {

constexpr double label_size = 13;
constexpr double gap_above = 2;

} // namespace

double show_more_height(orvo_ui::TextRenderer& text)
{
    return gap_above + text.line_height(label_size, orvo_ui::FontWeight::Semibold) + 4;
}

void draw_show_more(ChatApp& app, orvo_ui::Painter& painter, std::string const& message_id, ShownBody const& shown,
                    orvo_ui::Point at)
{
    auto const& theme = painter.theme();
    bool const expanded = app.expanded_bodies.contains(message_id);
    auto style = wrapped_text(label_size, theme.accent);
    style.weight = orvo_ui::FontWeight::Semibold;
    double top = at.y + gap_above;
    auto size = painter.text(expanded ? "Show less" : "Show more", {at.x, top}, style);
    push_region(app, {at.x - 4, top - 2, size.width + 8, size.height + 4}, control::ShowMore {message_id});
    if (shown.cut_even_expanded)
        painter.text("· the rest of this message is too long to show", {at.x + size.width + 8, top},
                     wrapped_text(label_size, theme.muted_text));
}

} // namespace chat::views
