#include "app/scenarios.h"

#include "app/chat_app.h"
#include "app/views/attachment_card_rules.h"
#include "app/views/call_stage.h"

#include <algorithm>
#include <chrono>

namespace chat {

void force_flap(Flap& flap, bool open, bool shown)
{
    flap.override_ = open ? FlapOverride::Open : FlapOverride::Closed;
    if (shown) flap.progress = open ? 1.0 : 0.0;
}

namespace {

// The state most scenarios start from: details closed, no thread.
// (No call state exists before the first sync, so there is no call to reset.)
void quiet_conversation(ChatApp& app)
{
    force_flap(app.right_flap, false, true);
    app.open_thread.reset();
}

void open_attach_panel(ChatApp& app)
{
    quiet_conversation(app);
    app.picker_files = {
        {"orvo-demo://call-grid", "call-overlay-v3.png", 84'992, false},
        {"orvo-demo://shared-shot", "design-handoff.png", 132'480, false},
    };
    app.attach_panel_open = true;
}

constexpr std::string_view collapse_prefix = "floating-call-collapse-";

void start_scenario_call(ChatApp& app, bool expanded = false, bool sharing = false)
{
    app.scenario_call = ScenarioCall {"c_huddle", expanded, sharing};
}

} // namespace

std::optional<unsigned> collapse_scenario_number(std::string_view name)
{
    if (!name.starts_with(collapse_prefix)) return std::nullopt;
    auto digits = name.substr(collapse_prefix.size());
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + unsigned(c - '0');
        if (value > 0xFFFF) return std::nullopt;
    }
    return value;
}

void ChatApp::apply_scenario(std::string_view name)
{
    still_shot = true;
    if (name == "collaboration") {
        open_thread = "m_concept";
        force_flap(right_flap, true, false);
        start_scenario_call(*this);
    } else if (name == "call" || name == "share") {
        quiet_conversation(*this);
        start_scenario_call(*this, true, name == "share");
    } else if (name.starts_with("floating-call")) {
        // The collapse pictures need the card too, so they start the same call.
        quiet_conversation(*this);
        start_scenario_call(*this);
    } else if (name == "narrow") {
        force_flap(left_flap, false, true);
        quiet_conversation(*this);
    } else if (name == "history") {
        quiet_conversation(*this);
        follow_latest = false;
        timeline_scroll = 220.0;
    } else if (name == "starter") {
        starter_hint = true;
        open_thread.reset();
    } else if (name == "people") {
        open_thread.reset();
        force_flap(right_flap, true, true);
    } else if (name == "thread-narrow") {
        open_thread = "m_concept";
        force_flap(right_flap, true, true);
    } else if (name == "attach" || name == "attach-loading" || name == "attach-error") {
        open_attach_panel(*this);
        if (name == "attach-loading") {
            picker_files.clear();
            listing_request = 0;
            attachment_notice = "Loading attachments…";
        } else if (name == "attach-error") {
            attachment_notice = "Attachment import failed: file is unavailable";
        }
    } else if (name == "context") {
        open_menu(MenuTargetKind::Channel, "c_frontend", {240, 230});
    } else if (name == "msgmenu") {
        quiet_conversation(*this);
        open_menu(MenuTargetKind::Message, "m_me2", {360, 300});
    } else if (name == "message-bar") {
        // The keyboard on a message shows its bar as the pointer would; a deletion's notice below.
        quiet_conversation(*this);
        focused_message = "m_lise";
        undo.notice = DeletionNotice {"Message deleted", std::chrono::steady_clock::now() + std::chrono::hours(1)};
    } else if (name == "pins") {
        quiet_conversation(*this);
        for (auto msg : {"m_concept", "m_me2"}) scenario_actions.push_back(action::PinMessage {"c_crit", msg, true});
        pin_list_open = true;
    } else if (name == "image-viewer") {
        quiet_conversation(*this);
        image_viewer.msg = "m_concept";
    } else if (name == "profile") {
        quiet_conversation(*this);
        toggle_profile_card();
    } else if (name == "edit") {
        quiet_conversation(*this);
        edit_input.set_text("That's the one. Starting a huddle to walk through the grid — jump in. "
                            "Moving it to 3pm so the west-coast folks can make it.");
        editing_message = "m_me2";
        thread_composer_focused = false;
        update_focus();
    } else if (name == "composer") {
        quiet_conversation(*this);
        thread_composer_focused = false;
        composer_preset = "Shipping the composer on the shared TextInput — real caret, selection, and Ctrl+C/V now.\n"
                          "Enter sends, Shift+Enter for a new line.\n"
                          "\n"
                          "Please check teh adress";
    } else {
        // "compact", and every name without a state of its own.
        quiet_conversation(*this);
    }
}

void ChatApp::finish_scenario(std::string_view name)
{
    if (!name.starts_with("floating-call")) return;
    auto& local = call.local_call;
    auto& placement = local.placement;
    using std::chrono::milliseconds;
    if (name == "floating-call-attached") {
        placement.pin_handoff_for_visual_review(milliseconds(1000));
        return;
    }
    auto const card = views::card_rect(*this);
    call_overlay.card_size = {card.width, card.height};
    placement.detach_to_desktop({760, 300, card.width, card.height});
    local.desktop_shown = true;
    if (name == "floating-call-hover") hovered_call_control = control::CallLeave {};
    if (auto n = collapse_scenario_number(name)) {
        float const p = std::clamp(1.0f - float(std::min(*n, 1000u)) / 1000.0f, 0.0f, 1.0f);
        call_overlay.reveal_pinned = p;
        call_overlay.participants_progress = p;
        call_overlay.participants_animating = false;
        local.participants_open = false;
    }
    bool const returning = name == "floating-call-returning" || name == "floating-call-returned";
    if (returning) {
        auto const detached = views::card_rect(*this);
        auto const area = views::attach_area(*this);
        placement.begin_drag(window_bounds, area, {(detached.left() + detached.right()) / 2, detached.top() - 18});
        placement.update_drag({720, 210}, window_bounds, area);
        if (name == "floating-call-returned") placement.reattach_to_app(window_bounds, area);
    }
    placement.pin_handoff_for_visual_review(milliseconds(returning ? 500 : 1000));
}

void ChatApp::preload_images()
{
    for (auto const& message : model.messages) {
        if (!message.attachment || !std::holds_alternative<ImageAttachment>(*message.attachment)) continue;
        auto const& blob = attachment_blob(*message.attachment);
        if (!permissions.check(orvo_ui::permissions::Access::Read, views::attachment_resource(blob))) continue;
        image_store.get(views::attachment_source(blob));
    }
    for (auto const& file : picker_files) image_store.get(file.path);
    image_store.block_until_idle(std::chrono::seconds(3));
}

} // namespace chat
