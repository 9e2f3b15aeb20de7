#pragma once

// The application as the framework's realtime-continuity service sees it:
// each hook hands over to the call's continuity state.

#include "ui/continuity/hooks.h"

namespace chat {

class ChatApp;

class AppContinuityHooks final : public orvo_ui::realtime_continuity::ContinuityHooks {
public:
    explicit AppContinuityHooks(ChatApp& app) : m_app(app) {}

    void launch_continuation(std::string_view continuation) override;
    void offer(orvo_ui::realtime_continuity::Offer const& offer) override;
    void notify(orvo_ui::realtime_continuity::Notification const& notification) override;
    std::optional<std::string> snapshot() override;
    std::vector<orvo_ui::realtime_continuity::Report> take_reports() override;

private:
    ChatApp& m_app;
};

} // namespace chat
