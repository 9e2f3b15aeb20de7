// The first window fits the display's usable area and is centred on it; a file
// dropped from a file manager reaches the widget as its path.

#include "ui/launch/sdl_input.h"
#include "ui/launch/window_placement.h"

#include <gtest/gtest.h>

namespace orvo_ui::launch {
namespace {

TEST(WindowPlacement, FitsAndCentresOnTheUsableArea)
{
    struct Case {
        char const* name;
        int width, height;
        Rect usable;
        WindowPlacement expected;
    };
    Case const cases[] = {
        {"fits: centred", 1280, 800, {0, 0, 1920, 1080}, {320, 140, 1280, 800}},
        {"panel on top: centred below it", 1280, 800, {0, 32, 1920, 1048}, {320, 156, 1280, 800}},
        {"too wide and too tall", 1280, 800, {0, 27, 1024, 741}, {0, 27, 1024, 741}},
        {"only too tall", 1280, 800, {0, 0, 1366, 700}, {43, 0, 1280, 700}},
        {"second display to the right", 1280, 800, {1920, 0, 1600, 900}, {2080, 50, 1280, 800}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place_window(c.width, c.height, c.usable), c.expected);
    }
}

TEST(SdlInput, ADroppedFileBecomesItsPath)
{
    char path[] = "/home/ada/Pictures/a b.png";
    SDL_Event event {};
    event.type = SDL_DROPFILE;
    event.drop.file = path;
    auto translated = translate_sdl_event(event, 1.0);
    ASSERT_TRUE(translated);
    auto const* drop = std::get_if<FileDrop>(&*translated);
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->path, "/home/ada/Pictures/a b.png");

    event.drop.file = nullptr;
    EXPECT_FALSE(translate_sdl_event(event, 1.0));
}

} // namespace
} // namespace orvo_ui::launch
