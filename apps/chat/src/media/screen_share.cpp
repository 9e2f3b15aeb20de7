#include "media/screen_share.h"

#include "media/call_continuity.h"
#include "media/call_session.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <utility>

namespace chat::media {
namespace {

std::optional<orvo_callstream::CodecId> agreed_codec(CallSession& call)
{
    auto codec = negotiate_codec(call);
    if (!codec) return std::nullopt;
    return orvo_callstream::codec_from_number(static_cast<std::uint32_t>(*codec));
}

// What a refused ScreenShare packet stops: the share itself.
class ScreenSource final : public MediaSources {
public:
    explicit ScreenSource(CallSession& call) : m_call(call) {}
    void stop_microphone() override {}
    void stop_camera() override {}
    void stop_screen_share() override { media::stop_screen_share(m_call); }

private:
    CallSession& m_call;
};

} // namespace

std::optional<ScreenCapture> start_screen_capture(orvo_ui::capture::ScreenStream stream, std::uint32_t width,
                                                  std::uint32_t height)
{
    auto capture = VideoCapture::start_screen(stream.node(), stream.pipewire_fd(), width, height);
    if (!capture) return std::nullopt;
    return ScreenCapture{std::move(stream), std::move(*capture)};
}

bool request_screen_share(CallSession& call, CallHost& host, std::optional<std::string> token)
{
    if (call.screen_request || !host.permitted()) return false;
    call.screen_request = ScreenRequest{host.request_screen_capture(), std::move(token)};
    return true;
}

// A granted stream starts the share the user asked for only while they are
// still in a call, not sharing, and allowed; one asked for by a restore
// starts it and completes the restore. A refusal (the user closed the dialog,
// the desktop said no) is only logged, unless a restore waited for it.
void poll_screen_request(CallSession& call, CallHost& host)
{
    auto& pending = call.screen_request;
    if (!pending) return;
    auto answer = pending->answer.try_take();
    if (!answer) {
        if (!pending->answer.is_closed()) return;
        answer = base::error("the screen request ended without an answer");
    }
    auto const token = std::move(pending->token);
    pending.reset();
    auto& local = call.local_call;
    if (!*answer) {
        spdlog::info("call: no screen to share: {}", answer->error());
        if (token) fail_restore(call, host, *token);
        return;
    }
    if (token) {
        start_screen_share(call, std::move(**answer), screen_width, screen_height);
        local.sharing = true;
        call.continuity.continuity_token = *token;
        call.continuity.resumed = true;
        return;
    }
    if (!local.active || local.sharing || !host.permitted()) return;
    start_screen_share(call, std::move(**answer), screen_width, screen_height);
    local.sharing = true;
    call.media.screen_share_changed = true;
}

void start_screen_share(CallSession& call, orvo_ui::capture::ScreenStream stream, std::uint32_t width,
                        std::uint32_t height)
{
    auto const node = stream.node();
    auto capture = start_screen_capture(std::move(stream), width, height);
    if (!capture) {
        spdlog::warn("call: screen node {} could not be captured", node);
        return;
    }
    spdlog::info("call: sharing screen node {}", node);
    auto& screen = call.video.screen;
    screen.capture = std::move(capture);
    if (auto codec = agreed_codec(call)) screen.sender.emplace(*codec, width, height, video_frame_rate);
    else screen.sender.reset();
    call.media.media_transport->publish(MediaKind::ScreenShare);
}

void stop_screen_share(CallSession& call)
{
    call.video.screen = {};
    call.media.media_transport->unpublish(MediaKind::ScreenShare);
}

void send_screen(CallSession& call, CallHost& host)
{
    auto& screen = call.video.screen;
    auto& local = call.local_call;
    if (screen.capture && screen.capture->stream.ended()) {
        spdlog::info("call: the desktop ended the screen share");
        local.sharing = false;
        stop_screen_share(call);
        call.media.screen_share_changed = true;
        return;
    }
    if (screen.sender) {
        auto codec = agreed_codec(call);
        if (codec && *codec != screen.sender->codec())
            screen.sender.emplace(*codec, screen.sender->width(), screen.sender->height(), video_frame_rate);
    }
    if (!screen.capture || !screen.sender) return;
    auto frame = screen.capture->capture.latest_frame();
    if (!frame) return;
    auto unit = screen.sender->offer_frame(*frame, std::chrono::steady_clock::now());
    if (!unit) {
        call.media.call_notice = "Screen sharing stopped: " + unit.error();
        local.sharing = false;
        stop_screen_share(call);
        call.media.screen_share_changed = true;
        return;
    }
    if (!*unit) return;
    ScreenSource source(call);
    send_media(call.media, local.sharing, source, host.local_person(), MediaKind::ScreenShare,
               packet_timestamp(call.media.media_sequence, video_frame_ms), std::move(**unit));
}

} // namespace chat::media
