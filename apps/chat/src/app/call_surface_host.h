#pragma once

// The call card as the floating-surface service sees it: one desktop surface,
// "chat-call:" and the call's channel, while the card is detached.

#include "ui/floating_surface/host.h"

namespace chat {

class ChatApp;

class CallSurfaceHost final : public orvo_ui::floating_surface::FloatingSurfaceHost {
public:
    explicit CallSurfaceHost(ChatApp& app) : m_app(app) {}

    std::optional<orvo_ui::floating_surface::FloatingSurfaceRequest> take_surface_request() override;
    std::vector<orvo_ui::floating_surface::SurfaceEntry> floating_surfaces() const override;
    void paint_surface(std::string_view surface_id, orvo_ui::Painter& painter) override;
    void set_host_area(orvo_ui::Rect area) override;
    void handle_surface_event(orvo_ui::floating_surface::SurfaceEvent const& event, crdt::Document& doc) override;

private:
    void handle_input(orvo_ui::Event const& event, crdt::Document& doc);
    void handle_key(orvo_ui::KeyDown const& key, crdt::Document& doc);

    ChatApp& m_app;
};

// "chat-call:" and the channel while in a call; none otherwise.
std::optional<std::string> call_surface_id(ChatApp const& app);

} // namespace chat
