// Fuzzes what the window does with a document another client wrote: any bytes
// that load are projected and drawn as one off-screen frame at 1280 × 800, the
// first channel of the first workspace open, as a fresh start would show it.
#include "app/chat_app.h"
#include "crdt/document.h"
#include "ui/launch/shot_frame.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto loaded = crdt::Document::load(std::span(data, size));
    if (!loaded) return 0;
    static auto frame = orvo_ui::launch::ShotFrame::create(1280, 800, orvo_ui::Theme::dark()).value();
    frame.document() = std::move(loaded).value();
    chat::ChatApp app;
    app.current_workspace.clear();
    app.rail_workspace.clear();
    app.current_channel.clear();
    app.open_thread.reset();
    frame.sync(app);
    if (frame.layout(app)) frame.draw(app);
    return 0;
}
