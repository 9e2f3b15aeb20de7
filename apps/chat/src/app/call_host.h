#pragma once

// The application as a call sees it, for the length of one frame or activation.

#include "media/call_session.h"

namespace crdt {
class Document;
}

namespace chat {

class ChatApp;

class AppCallHost final : public media::CallHost {
public:
    AppCallHost(ChatApp& app, crdt::Document& doc) : m_app(app), m_doc(doc) {}

    bool permitted() override;
    bool dispatch(ChatAction const& action) override;
    std::string const& local_person() const override;
    std::vector<CallParticipant> participants(std::string_view channel) const override;
    std::string const& current_workspace() const override;
    std::vector<Channel> workspace_channels() const override;
    void structure_changed() override;
    void play_call_cue(bool joining) override;
    orvo_ui::capture::ScreenCaptureAnswer request_screen_capture() override;

private:
    ChatApp& m_app;
    crdt::Document& m_doc;
};

} // namespace chat
