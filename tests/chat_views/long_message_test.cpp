// A body too long to lay out at once: the views show its first 4,000
// characters and a "Show more" line that expands that one message.

#include "app/views/body_text.h"
#include "doc/messages.h"
#include "frame_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace chat {
namespace {

using testing::Shot;

std::size_t characters(std::string_view text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

TEST(ShownBody, CutsAtTheFourThousandthCharacterUntilExpanded)
{
    std::string const accents(5000, 'e'); // ASCII; the multi-byte case below
    std::string multi;
    for (int i = 0; i < 4100; ++i) multi += "é";
    struct Case {
        char const* what;
        std::string body;
        bool expanded;
        std::size_t shown_characters;
        bool expandable;
        bool cut_even_expanded;
    } const cases[] = {
        {"short", "hello", false, 5, false, false},
        {"exactly the preview", std::string(4000, 'a'), false, 4000, false, false},
        {"one over", std::string(4001, 'a'), false, 4000, true, false},
        {"two-byte characters", multi, false, 4000, true, false},
        {"expanded", accents, true, 5000, true, false},
        {"expanded past what a send carries", std::string(8u << 20, 'z'), true, 65536, true, true},
    };
    for (auto const& c : cases) {
        auto shown = views::shown_body(c.body, c.expanded);
        EXPECT_EQ(characters(shown.text), c.shown_characters) << c.what;
        EXPECT_TRUE(std::string_view(c.body).starts_with(shown.text)) << c.what;
        EXPECT_EQ(shown.expandable, c.expandable) << c.what;
        EXPECT_EQ(shown.cut_even_expanded, c.cut_even_expanded) << c.what;
    }
}

// A scenario with a 65,536-character word from "u_nell" as the newest message of "c_crit".
struct LongShot : Shot {
    explicit LongShot(std::string_view scenario = "", std::uint32_t height = 800) : Shot(scenario, 1280, height)
    {
        doc::NewMessage m;
        m.author = "u_nell";
        m.ts = 1782477000;
        m.text = "@You " + std::string(65536, 'x');
        m.mentions = {{"u_me", 0, 4, false}};
        m.edited = true;
        m.history = {{1782477060, std::string(9000, 'y')}};
        doc::append_message(frame->document(), "c_crit", "m_long", m);
        redraw();
    }
    double row_height()
    {
        auto index = app->timeline_cache.index_of("m_long");
        EXPECT_TRUE(index);
        return index ? app->timeline_cache.height(*index) : 0;
    }
    std::string list_label()
    {
        for (auto const& child : app->accessibility().children)
            if (child.id == "message-list")
                for (auto const& item : child.children)
                    if (item.id == "message:m_long") return item.label;
        return {};
    }
};

TEST(LongMessage, ShowsAPreviewAndExpandsThatOneMessage)
{
    LongShot shot;
    ASSERT_TRUE(shot.has("chat.show-more:m_long"));
    double const preview = shot.row_height();
    EXPECT_LT(preview, 2000) << "4,000 characters wrap to a bounded height";
    EXPECT_EQ(control_label(control::ShowMore {"m_long"}, *shot.app), "Show more");
    EXPECT_LT(shot.list_label().size(), 4100u) << "the accessible label carries the preview, not the whole body";

    auto const shared_heads = shot.frame->document().heads();
    shot.app->activate(control::ShowMore {"m_long"}, shot.frame->document());
    shot.redraw();
    EXPECT_EQ(shot.frame->document().heads(), shared_heads) << "expanding is the reader's view alone";
    EXPECT_GT(shot.row_height(), 10 * preview) << "the whole word is laid out";
    EXPECT_EQ(control_label(control::ShowMore {"m_long"}, *shot.app), "Show less");
    EXPECT_GT(shot.list_label().size(), 65536u);

    shot.app->activate(control::ShowMore {"m_long"}, shot.frame->document());
    shot.redraw();
    EXPECT_DOUBLE_EQ(shot.row_height(), preview);
}

TEST(LongMessage, ThreadAndEditHistoryShowThePreviewToo)
{
    // Tall enough that the thread panel reaches past the root's preview.
    LongShot shot("thread-narrow", 2600);
    doc::NewMessage reply;
    reply.author = "u_nell";
    reply.ts = 1782477100;
    reply.parent = "m_long";
    reply.text = "a short reply";
    doc::append_message(shot.frame->document(), "c_crit", "m_long_reply", reply);
    shot.app->open_thread = "m_long";
    shot.redraw();
    auto in_timeline_and_thread = shot.count<control::ShowMore>();
    EXPECT_EQ(in_timeline_and_thread, 2u);

    shot.app->edit_history = EditHistoryPopup {"m_long", {400, 100}};
    shot.redraw();
    EXPECT_EQ(shot.count<control::ShowMore>(), in_timeline_and_thread + 2) << "the current text and the earlier one";

    // Set CHAT_VIEWS_SHOT_DIR to look at the frame.
    if (char const* dir = std::getenv("CHAT_VIEWS_SHOT_DIR")) {
        LongShot plain;
        EXPECT_TRUE(plain.frame->write_png(std::filesystem::path(dir) / "long_message.png"));
        EXPECT_TRUE(shot.frame->write_png(std::filesystem::path(dir) / "long_message_thread_history.png"));
    }
}

} // namespace
} // namespace chat
