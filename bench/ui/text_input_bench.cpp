// Typing into a text field that holds a long text: one keystroke and the frame
// that draws the field afterwards, for a 65,536-character word (the longest a
// message may be) and for the same length in ordinary words, with the caret at
// the end (only the last lines are set again) and at the start (all of them).
// Also the cost of setting such a text from scratch.

#include "ui/paint/painter.h"
#include "ui/widget/text_input.h"
#include "ui/text/long_text.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

using namespace orvo_ui;

namespace {

std::string long_text(bool words)
{
    std::string text;
    while (text.size() < 65536)
        text += words ? "lorem ipsum dolor " : "x";
    text.resize(65536);
    return text;
}

void keystroke_in_long_field(benchmark::State& state)
{
    Theme theme = Theme::dark();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800);
    cairo_t* cr = cairo_create(surface);
    widget::text_input::TextInput input;
    input.set_text(long_text(state.range(0) != 0));
    input.set_focused(true);
    if (state.range(1) != 0) input.set_caret(0);
    Rect const field{ 80, 500, 900, 200 };
    auto frame = [&] {
        Painter painter(cr, theme, { 1280, 800 }, TextRenderer::shared());
        painter.fill_rect(painter.bounds(), theme.window);
        (void)input.content_height(field.width);
        input.draw(painter, field);
        cairo_surface_flush(surface);
    };
    frame(); // the first frame lays the text out once
    for (auto _ : state) {
        input.insert_at_cursor("a");
        frame();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(keystroke_in_long_field)->ArgNames({"words", "caret_at_start"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace


namespace {
void shape_long(benchmark::State& state)
{
    auto text = long_text(state.range(0) != 0);
    TextStyle style;
    style.size = 15;
    style.width = 900;
    style.overflow = TextOverflow::Wrap;
    for (auto _ : state)
        benchmark::DoNotOptimize(LongTextLayout::shape(TextRenderer::shared(), text, {}, style));
}
BENCHMARK(shape_long)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
}
BENCHMARK_MAIN();
