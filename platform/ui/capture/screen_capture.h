#pragma once

// Screen capture with the desktop's consent: the ScreenCast portal of
// xdg-desktop-portal asks the user which screen or window to share and hands
// back a PipeWire stream node, with a PipeWire remote limited to that stream.
// The portal session stays open while the `ScreenStream` lives.

#include "base/result.h"
#include "ui/exec/one_answer.h"

#include <cstdint>
#include <functional>

namespace orvo_ui::capture {

struct ScreenCaptureOptions {
    bool monitors = true; // whole screens may be chosen
    bool windows = true;  // single windows may be chosen
    // The desktop may keep the choice; the next request (in this run or,
    // with `keep_choices_in`, a later one) then does not ask again.
    bool remember = true;
};

// One granted stream. Dropping it closes the PipeWire remote and the portal
// session, which ends the stream on the desktop's side.
class ScreenStream {
public:
    // `ended` (may be empty) tells whether the desktop closed the session.
    ScreenStream(std::uint32_t node, int pipewire_fd, std::function<void()> end_session,
                 std::function<bool()> ended = nullptr);
    ScreenStream(ScreenStream&& other) noexcept;
    ScreenStream& operator=(ScreenStream&& other) noexcept;
    ScreenStream(ScreenStream const&) = delete;
    ScreenStream& operator=(ScreenStream const&) = delete;
    ~ScreenStream();

    std::uint32_t node() const { return m_node; }
    // A connection to the PipeWire daemon that shows the granted node; -1 when
    // the portal opened none (the default daemon is then the one to use).
    int pipewire_fd() const { return m_pipewire_fd; }
    // The desktop ended the share (the user stopped it there, or the shared
    // window went away); learnt as the frame loop serves GLib's sources.
    bool ended() const { return m_ended && m_ended(); }

private:
    void release();

    std::uint32_t m_node = 0;
    int m_pipewire_fd = -1;
    std::function<void()> m_end_session;
    std::function<bool()> m_ended;
};

// The portal's answer: a stream, or why there is none (no portal on the bus,
// the user cancelled, the desktop refused).
using ScreenCaptureAnswer = exec::AnswerReceiver<base::Result<ScreenStream>>;

// Starts the portal conversation on a thread of its own and returns at once.
// The answer wakes the frame loop when it arrives. Dropping the receiver
// before then withdraws the request.
ScreenCaptureAnswer request_screen_capture(ScreenCaptureOptions options);

} // namespace orvo_ui::capture
