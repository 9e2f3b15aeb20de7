// The call stage and the floating call card drawn for real: which controls
// they record, the participant list's transition, the card's drag out of the
// window and back, and its desktop surface as the floating-surface service
// sees it.

#include "app/chat_app.h"
#include "app/controls.h"
#include "app/scenarios.h"
#include "app/views/call_card_layout.h"
#include "app/views/call_stage.h"
#include "app/views/call_tiles.h"
#include "crdt/document.h"
#include "doc/apply.h"
#include "ui/launch/shot_frame.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace chat;
namespace fs = orvo_ui::floating_surface;
using orvo_ui::Rect;

namespace {

// A scenario as the screenshot hook takes it: sync, layout, finish, draw, and
// the desktop surfaces painted after the window.
struct CallShot {
    std::unique_ptr<ChatApp> app = std::make_unique<ChatApp>();
    std::optional<orvo_ui::launch::ShotFrame> frame;

    explicit CallShot(std::string_view scenario, std::uint32_t width = 1280, std::uint32_t height = 800,
                      orvo_ui::Theme theme = orvo_ui::Theme::dark())
    {
        app->apply_scenario(scenario);
        frame.emplace(std::move(orvo_ui::launch::ShotFrame::create(width, height, theme)).value());
        frame->sync(*app);
        EXPECT_TRUE(frame->layout(*app).has_value());
        app->finish_scenario(scenario);
        paint();
    }
    void paint()
    {
        frame->draw(*app);
        frame->draw_floating_surfaces(*app);
    }
    void redraw()
    {
        frame->sync(*app);
        (void)frame->layout(*app);
        paint();
    }
    crdt::Document& doc() { return frame->document(); }
    fs::FloatingSurfaceHost& host() { return *app->floating_surface_host(); }
    void send(orvo_ui::Event const& event)
    {
        app->handle_event(event, doc());
        redraw();
    }
    void surface_event(fs::SurfaceEvent const& event)
    {
        host().handle_surface_event(event, doc());
        redraw();
    }
    template <class Member>
    std::optional<orvo_ui::Rect> in(std::span<HitRegion const> regions) const
    {
        for (auto const& r : regions)
            if (std::holds_alternative<Member>(r.control)) return r.rect;
        return std::nullopt;
    }
    template <class Member>
    std::optional<orvo_ui::Rect> window_rect() const { return in<Member>(app->window_regions()); }
    template <class Member>
    std::optional<orvo_ui::Rect> surface_rect() const { return in<Member>(app->surface_regions()); }
};

bool records_share_screen(ChatApp const& app)
{
    return std::any_of(app.hit_regions.begin(), app.hit_regions.end(),
                       [](HitRegion const& r) { return std::holds_alternative<control::CallShareScreen>(r.control); });
}

} // namespace

TEST(CallStage, RecordsItsFiveControlsAboveEverythingElse)
{
    for (auto scenario : {"call", "share"}) {
        CallShot shot(scenario);
        auto const& app = *shot.app;
        ASSERT_TRUE(app.call.local_call.active) << scenario;
        ASSERT_TRUE(app.call.local_call.expanded) << scenario;
        std::vector<std::string> ids;
        for (auto const& r : app.hit_regions) ids.push_back(control_node_id(r.control));
        EXPECT_EQ(ids, (std::vector<std::string> {"chat.call-mute", "chat.call-deafen", "chat.call-audio-only",
                                                  "chat.call-expand", "chat.call-leave"}))
            << scenario << ": the stage covers the window, so nothing beneath it can be clicked";
        EXPECT_FALSE(records_share_screen(app)) << scenario;
        EXPECT_EQ(views::card_rect(app), app.call_overlay.stage_local_tile) << "the self view sits on the local tile";
    }
}

TEST(CallStage, CollapseReturnsToTheCardAndLeaveEndsTheCall)
{
    CallShot shot("call");
    shot.send(orvo_ui::PointerDown {shot.window_rect<control::CallExpand>()->center()});
    EXPECT_FALSE(shot.app->call.local_call.expanded);
    EXPECT_TRUE(shot.window_rect<control::CallDragHandle>()) << "the card took the stage's place";
    shot.send(orvo_ui::KeyDown {orvo_ui::Key::Escape});
    shot.send(orvo_ui::PointerDown {shot.window_rect<control::CallLeave>()->center()});
    EXPECT_FALSE(shot.app->call.local_call.active);
    EXPECT_FALSE(shot.window_rect<control::CallDragHandle>());
    EXPECT_FALSE(shot.window_rect<control::CallLeave>());
}

TEST(CallCard, AttachedCardRecordsItsControlsAndNoShareOrCameraButton)
{
    CallShot shot("floating-call-attached");
    auto const& app = *shot.app;
    for (auto const* id : {"chat.control:CallDragHandle", "chat.call-participants", "chat.call-mute", "chat.call-deafen",
                           "chat.call-expand", "chat.call-leave"})
        EXPECT_TRUE(std::any_of(app.hit_regions.begin(), app.hit_regions.end(),
                                [&](HitRegion const& r) { return control_node_id(r.control) == id; }))
            << id;
    EXPECT_FALSE(records_share_screen(app));
    EXPECT_FALSE(shot.window_rect<control::CallAudioOnly>());
    // 0.505 × 1280 by 0.3 × 800, 0.25 × 1280 wide and 0.23 × 800 high.
    EXPECT_EQ(views::card_rect(app), (orvo_ui::Rect {646.4, 240, 320, 184}));
    auto const outer = views::card_outer_rect(app);
    EXPECT_EQ(*shot.window_rect<control::CallDragHandle>(), (orvo_ui::Rect {outer.x, outer.y, outer.width, 30}));
    EXPECT_EQ(*shot.window_rect<control::CallParticipantsToggle>(),
              orvo_ui::Rect::from_edges(outer.left() + 12, 424 + 8, outer.right() - 12, 424 + 30));
    EXPECT_TRUE(shot.host().floating_surfaces().empty());
}

TEST(CallCard, NarrowCardLeavesOutExpand)
{
    CallShot shot("floating-call-attached", 900, 700);
    EXPECT_LT(views::card_outer_rect(*shot.app).width, views::card_expand_min_width);
    EXPECT_FALSE(shot.window_rect<control::CallExpand>());
    EXPECT_TRUE(shot.window_rect<control::CallMute>());
    EXPECT_TRUE(shot.window_rect<control::CallDeafen>());
    EXPECT_TRUE(shot.window_rect<control::CallLeave>());
}

TEST(CallCard, NoCardInTheWindowAboveScale125)
{
    auto theme = orvo_ui::Theme::dark();
    theme.scale = 1.5f;
    CallShot scaled("floating-call-attached", 1280, 800, theme);
    EXPECT_FALSE(scaled.window_rect<control::CallDragHandle>());
    theme.scale = 1.25f;
    CallShot at_limit("floating-call-attached", 1280, 800, theme);
    EXPECT_TRUE(at_limit.window_rect<control::CallDragHandle>());
}

TEST(CallCard, ParticipantListOpensAndThirteenTilesKeepItClosed)
{
    CallShot shot("floating-call-attached");
    auto& app = *shot.app;
    EXPECT_EQ(app.call_overlay.participants_progress, 0.f);
    shot.send(orvo_ui::PointerDown {shot.window_rect<control::CallParticipantsToggle>()->center()});
    EXPECT_TRUE(app.call.local_call.participants_open);
    EXPECT_TRUE(app.call_overlay.participants_animating) << "opens with the theme's motion";

    // Nine more people: 13 tiles with the local user.
    for (int i = 0; i < 9; ++i) {
        std::string const user = "u_guest" + std::to_string(i);
        ASSERT_TRUE(doc::apply_chat_action(shot.doc(), action::JoinCall {"c_huddle", user}, {user, {}}).has_value());
    }
    shot.redraw();
    ASSERT_EQ(views::call_tiles(app.call.local_call, app.local_identity.id, app.call_overlay.participants).size(), 13u);
    shot.redraw();
    EXPECT_TRUE(app.call.local_call.participants_open) << "the user's choice stays";
    EXPECT_EQ(app.call_overlay.reveal_target, false) << "but the list is forced closed";
}

TEST(CallCard, ReducedMotionTogglesTheListAtOnce)
{
    auto theme = orvo_ui::Theme::dark();
    theme.reduced_motion = true;
    CallShot shot("floating-call-attached", 1280, 800, theme);
    shot.send(orvo_ui::PointerDown {shot.window_rect<control::CallParticipantsToggle>()->center()});
    EXPECT_EQ(shot.app->call_overlay.participants_progress, 1.f);
    EXPECT_FALSE(shot.app->call_overlay.participants_animating);
    EXPECT_EQ(views::card_outer_rect(*shot.app).bottom(), views::card_rect(*shot.app).bottom() + 156);
    shot.send(orvo_ui::PointerDown {shot.window_rect<control::CallParticipantsToggle>()->center()});
    EXPECT_EQ(shot.app->call_overlay.participants_progress, 0.f);
}

TEST(CallCard, CollapseScenariosPinTheListProgress)
{
    struct Case {
        char const* name;
        float progress;
        bool pinned;
    } const cases[] = {
        {"floating-call-collapse-250", 0.75f, true},
        {"floating-call-collapse-+0", 1.0f, true},
        {"floating-call-collapse-1000", 0.0f, true},
        {"floating-call-collapse-5000", 0.0f, true},
        {"floating-call-collapse-65536", 0.0f, false},
        {"floating-call-collapse-x", 0.0f, false},
        {"floating-call-collapse-", 0.0f, false},
    };
    for (auto const& c : cases) {
        CallShot shot(c.name);
        auto const& o = shot.app->call_overlay;
        EXPECT_EQ(o.reveal_pinned.has_value(), c.pinned) << c.name;
        EXPECT_FLOAT_EQ(o.participants_progress, c.progress) << c.name;
        EXPECT_FALSE(o.participants_animating) << c.name;
        EXPECT_TRUE(shot.app->call.local_call.placement.is_detached()) << c.name << ": detached like the others";
        auto const entries = shot.host().floating_surfaces();
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(entries[0].outer_rect.bottom() - entries[0].content_rect.bottom(),
                         views::card_chrome_bottom(c.progress) + 8)
            << c.name;
    }
    EXPECT_EQ(collapse_scenario_number("floating-call-collapse-65535"), 65535u);
    EXPECT_EQ(collapse_scenario_number("floating-call-collapse--1"), std::nullopt);
    EXPECT_EQ(collapse_scenario_number("floating-call-collapse-１"), std::nullopt) << "ASCII digits only";
}

TEST(CallCard, FloatingScenariosDetachReturnAndHover)
{
    CallShot detached("floating-call");
    auto const size = detached.app->call_overlay.card_size;
    auto entries = detached.host().floating_surfaces();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].surface_id, "chat-call:c_huddle");
    EXPECT_EQ(entries[0].content_rect, (orvo_ui::Rect {760, 300, size.width, size.height}));
    EXPECT_FALSE(detached.window_rect<control::CallDragHandle>()) << "the window draws no card";
    EXPECT_TRUE(detached.surface_rect<control::CallLeave>()) << "the surface's regions follow the window's";

    CallShot hover("floating-call-hover");
    EXPECT_EQ(hover.app->hovered_call_control, ChatControl(control::CallLeave {}));

    CallShot returning("floating-call-returning");
    EXPECT_TRUE(returning.app->call.local_call.placement.is_returning());
    EXPECT_EQ(returning.host().floating_surfaces()[0].content_rect,
              (orvo_ui::Rect {720 - size.width / 2, 228, size.width, size.height}));

    CallShot returned("floating-call-returned");
    EXPECT_FALSE(returned.app->call.local_call.placement.is_detached());
    EXPECT_TRUE(returned.host().floating_surfaces().empty());
    EXPECT_EQ(views::card_rect(*returned.app), (orvo_ui::Rect {720 - size.width / 2, 228, size.width, size.height}));
    EXPECT_TRUE(returned.window_rect<control::CallDragHandle>()) << "back in the window";
}

TEST(CallCard, DraggedOutItAsksForASurfaceAndLivesThereUntilDraggedBack)
{
    CallShot shot("floating-call-attached");
    auto& app = *shot.app;
    auto const grip = shot.window_rect<control::CallDragHandle>()->center();
    shot.send(orvo_ui::PointerDown {grip});
    EXPECT_TRUE(app.needs_animation_frame()) << "a drag needs frames";
    shot.send(orvo_ui::PointerMove {{grip.x - 300, grip.y}});
    EXPECT_FALSE(app.call_overlay.pending_surface_request) << "still inside";
    shot.send(orvo_ui::PointerMove {{1400, grip.y}});
    auto request = shot.host().take_surface_request();
    ASSERT_TRUE(request) << "leaving the window asks for a desktop surface";
    EXPECT_FALSE(shot.host().take_surface_request()) << "taken once";
    EXPECT_EQ(request->surface_id, "chat-call:c_huddle");
    EXPECT_EQ(request->content_size, (orvo_ui::Size {320, 184}));
    auto const outer = views::card_outer_rect(app);
    EXPECT_EQ(request->outer_rect, (orvo_ui::Rect {outer.x - 8, outer.y - 8, outer.width + 16, outer.height + 16}));
    shot.send(orvo_ui::PointerUp {{1400, grip.y}});
    EXPECT_TRUE(app.call.local_call.placement.is_detached());

    // The desktop confirms; events for other surfaces or with bad rectangles change nothing.
    shot.surface_event({"chat-call:c_other", fs::surface_event::Configured {{1300, 100, 320, 184, 1.0}, true}});
    shot.surface_event({"chat-call:c_huddle", fs::surface_event::Configured {{1300, 100, 0, 184, 1.0}, true}});
    EXPECT_FALSE(app.call.local_call.desktop_shown);
    EXPECT_TRUE(shot.window_rect<control::CallDragHandle>()) << "until shown, the window keeps drawing it";
    shot.surface_event({"chat-call:c_huddle", fs::surface_event::Configured {{1300, 100, 320, 184, 1.0}, true}});
    EXPECT_TRUE(app.call.local_call.desktop_shown);
    EXPECT_EQ(views::card_rect(app), (orvo_ui::Rect {1300, 100, 320, 184}));
    EXPECT_FALSE(shot.window_rect<control::CallDragHandle>());

    // Mute on the surface works like mute in the window.
    auto const mute = shot.surface_rect<control::CallMute>()->center();
    bool const muted = app.call.local_call.muted;
    shot.surface_event({"chat-call:c_huddle", fs::surface_event::Input {orvo_ui::PointerDown {mute}}});
    EXPECT_NE(app.call.local_call.muted, muted);

    // Dragged by its own strip back over the window and released: attached where dropped.
    auto const strip = shot.surface_rect<control::CallDragHandle>()->center();
    shot.surface_event({"chat-call:c_huddle", fs::surface_event::Input {orvo_ui::PointerDown {strip}}});
    shot.surface_event({"chat-call:c_huddle", fs::surface_event::Input {orvo_ui::PointerMove {{500, 300}}}});
    EXPECT_TRUE(app.call.local_call.placement.is_returning());
    shot.surface_event({"chat-call:c_huddle", fs::surface_event::Input {orvo_ui::PointerUp {{500, 300}}}});
    EXPECT_FALSE(app.call.local_call.placement.is_detached());
    EXPECT_TRUE(shot.host().floating_surfaces().empty());
    EXPECT_TRUE(shot.window_rect<control::CallDragHandle>());
}

TEST(CallCard, ClosingTheSurfaceOrLeavingBringsTheCardBack)
{
    CallShot shot("floating-call");
    shot.surface_event({"chat-call:c_huddle", fs::surface_event::ReattachRequested {}});
    EXPECT_FALSE(shot.app->call.local_call.placement.is_detached());

    CallShot adopted("floating-call");
    adopted.surface_event({"chat-call:c_huddle", fs::surface_event::AdoptionRequested {}});
    EXPECT_FALSE(adopted.app->call.local_call.placement.is_detached());
    EXPECT_TRUE(adopted.window_rect<control::CallDragHandle>());

    CallShot left("floating-call");
    auto const leave = left.surface_rect<control::CallLeave>()->center();
    left.surface_event({"chat-call:c_huddle", fs::surface_event::Input {orvo_ui::PointerDown {leave}}});
    EXPECT_FALSE(left.app->call.local_call.active);
    EXPECT_FALSE(left.app->call.local_call.desktop_shown) << "reset with the placement";
    EXPECT_TRUE(left.host().floating_surfaces().empty());
}

TEST(CallTiles, LocalFirstThenTheChannelInOrder)
{
    chat::media::LocalCall call;
    call.active = true;
    call.muted = true;
    call.sharing = true;
    std::vector<CallParticipant> participants(4);
    participants[0].user = "u_a";
    participants[0].talking = true;
    participants[1].user = "u_me";
    participants[2].user = "u_b";
    participants[2].talking = true;
    participants[2].muted = true;
    participants[3].user = "u_c";
    participants[3].sharing = true;
    participants[3].audio_only = true;
    auto const tiles = views::call_tiles(call, "u_me", participants);
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0], (views::CallTile {"u_me", false, true, false, true}));
    EXPECT_EQ(tiles[1], (views::CallTile {"u_a", true, false, false, false}));
    EXPECT_EQ(tiles[2], (views::CallTile {"u_b", false, true, false, false})) << "muted never speaks";
    EXPECT_EQ(tiles[3], (views::CallTile {"u_c", false, false, true, true}));
    EXPECT_EQ(views::call_presenter(call, "u_me", participants), "u_me");
    call.sharing = false;
    EXPECT_EQ(views::call_presenter(call, "u_me", participants), "u_c");
    participants[3].sharing = false;
    EXPECT_EQ(views::call_presenter(call, "u_me", participants), std::nullopt);
}

TEST(CallTiles, DisplayNames)
{
    LocalIdentity me;
    me.id = "u_0123456789abcdef";
    me.former_ids = {"u_me"};
    std::vector<Person> people {{"u_nell", "  Nell Yates ", "NY", 1}, {"u_blank", "   ", "", 2}};
    struct Case {
        char const* user;
        char const* name;
    } const cases[] = {
        {"u_0123456789abcdef", "You"},
        {"u_me", "You"},
        {"u_nell", "Nell Yates"},
        {"u_blank", "Someone (lank)"},
        {"u_stranger@relay.example", "Someone (nger)"},
        {"peer:abc", "Someone (peer)"},
        {"ab", "Someone (ab)"},
        {"@host", "Someone (@host)"},
        {"u_zoë", "Someone (_zoë)"},
    };
    for (auto const& c : cases) EXPECT_EQ(views::display_name_for(c.user, me, people), c.name) << c.user;
}

TEST(CallCard, DetachedCardTakesTheKeyboardInItsOwnWindow)
{
    CallShot shot("floating-call");
    auto& app = *shot.app;
    ASSERT_TRUE(app.call.local_call.desktop_shown);
    auto key = [&](orvo_ui::Key k, bool shift = false) {
        orvo_ui::KeyDown down {k};
        down.modifiers.shift = shift;
        shot.surface_event({"chat-call:c_huddle", fs::surface_event::Input {down}});
    };
    auto const& focus = app.call_overlay.surface_focus;
    auto focused_in_tree = [&](std::string_view id) {
        auto const tree = app.accessibility();
        for (auto const& node : tree.children)
            if (node.id == id) return node.states.focused;
        return false;
    };

    key(orvo_ui::Key::Tab);
    EXPECT_EQ(focus, "chat.call-participants") << "the card's first control, not the window's";
    EXPECT_EQ(app.focus_cursor, std::nullopt) << "the window's focus stays where it was";
    EXPECT_TRUE(focused_in_tree("chat.call-participants"));
    key(orvo_ui::Key::Tab, true);
    EXPECT_EQ(focus, "chat.call-leave") << "Shift+Tab wraps to the last";
    key(orvo_ui::Key::Tab);
    key(orvo_ui::Key::Tab);
    EXPECT_EQ(focus, "chat.call-mute");

    bool const muted = app.call.local_call.muted;
    key(orvo_ui::Key::Enter);
    EXPECT_NE(app.call.local_call.muted, muted);
    key(orvo_ui::Key::Space);
    EXPECT_EQ(app.call.local_call.muted, muted);
    EXPECT_EQ(focus, "chat.call-mute") << "activation keeps the focus";

    key(orvo_ui::Key::Escape);
    EXPECT_EQ(focus, std::nullopt);
    key(orvo_ui::Key::Enter);
    EXPECT_EQ(app.call.local_call.muted, muted) << "nothing focused, nothing activated";

    key(orvo_ui::Key::Tab);
    auto const toggle = shot.surface_rect<control::CallParticipantsToggle>()->center();
    shot.surface_event({"chat-call:c_huddle", fs::surface_event::Input {orvo_ui::PointerDown {toggle}}});
    EXPECT_EQ(focus, std::nullopt) << "a press ends keyboard navigation, as in the window";

    key(orvo_ui::Key::Tab, true);
    key(orvo_ui::Key::Enter);
    EXPECT_FALSE(app.call.local_call.active) << "Enter on Leave leaves";
}

TEST(CallCard, WindowTabSkipsTheDetachedCardsControls)
{
    CallShot shot("floating-call");
    auto& app = *shot.app;
    auto const count = app.synthetic_nodes().size();
    for (std::size_t i = 0; i < count + 1; ++i) {
        shot.send(orvo_ui::KeyDown {orvo_ui::Key::Tab});
        ASSERT_TRUE(app.focus_cursor);
        EXPECT_NE(app.focused_node, "chat.call-participants");
        EXPECT_NE(app.focused_node, "chat.call-leave");
    }
    EXPECT_EQ(app.call_overlay.surface_focus, std::nullopt);

    // Assistive technology focusing a card control moves the card's own focus.
    auto const nodes = app.synthetic_nodes();
    auto const leave = std::find_if(nodes.begin(), nodes.end(), [](SyntheticNode const& n) { return n.id == "chat.call-leave"; });
    ASSERT_NE(leave, nodes.end());
    std::size_t const path[] {std::size_t(leave - nodes.begin())};
    EXPECT_TRUE(app.focus_synthetic_accessibility(path));
    EXPECT_EQ(app.call_overlay.surface_focus, "chat.call-leave");
}

TEST(CallCard, DesktopSurfaceKeepsItsPaintInsideItsWindow)
{
    for (auto theme : {orvo_ui::Theme::dark(), orvo_ui::Theme::light()}) {
        CallShot shot("floating-call", 1280, 800, theme);
        auto const entries = shot.host().floating_surfaces();
        ASSERT_EQ(entries.size(), 1u);
        Rect const outer = entries[0].outer_rect;
        // Unclipped onto a transparent canvas: whatever lands beyond the
        // surface's rectangle would be cut off by its window's edge.
        int const width = 1400, height = 900;
        cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(canvas);
        {
            orvo_ui::Painter painter(cr, theme, {double(width), double(height)});
            shot.host().paint_surface(entries[0].surface_id, painter);
        }
        cairo_destroy(cr);
        cairo_surface_flush(canvas);
        auto const* pixels = cairo_image_surface_get_data(canvas);
        int const stride = cairo_image_surface_get_stride(canvas);
        int outside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t argb;
                std::memcpy(&argb, pixels + y * stride + x * 4, 4);
                bool const inside = x + 1 > outer.left() && x < outer.right() && y + 1 > outer.top() && y < outer.bottom();
                if (!inside && (argb >> 24) != 0) ++outside;
            }
        cairo_surface_destroy(canvas);
        EXPECT_EQ(outside, 0) << "pixels painted outside the desktop surface";
    }
}
