#include "media/video_capture.h"

#include "ui/launch/window_loop.h"

#include <utility>

namespace chat::media {

std::string camera_pipeline(std::uint32_t width, std::uint32_t height)
{
    return "autovideosrc ! videoconvert ! videoscale ! video/x-raw,format=RGBA,width=" + std::to_string(width) +
           ",height=" + std::to_string(height) + " ! appsink name=sink sync=false max-buffers=2 drop=true";
}

std::string screen_pipeline(std::uint32_t node, int pipewire_fd, std::uint32_t width, std::uint32_t height)
{
    std::string const remote = pipewire_fd >= 0 ? "fd=" + std::to_string(pipewire_fd) + " " : "";
    return "pipewiresrc " + remote + "path=" + std::to_string(node) +
           " ! videoconvert ! videoscale ! video/x-raw,format=RGBA,width=" + std::to_string(width) +
           ",height=" + std::to_string(height) + " ! appsink name=sink sync=false max-buffers=2 drop=true";
}

namespace {

// Frames are taken once per frame of the window; an idle window would
// otherwise sleep through them, so each one that arrives wakes it.
void wake_for_frame() { orvo_ui::launch::wake_frame_loop(); }

} // namespace

std::optional<VideoCapture> VideoCapture::start_camera(std::uint32_t width, std::uint32_t height)
{
    return start(camera_pipeline(width, height), width, height);
}

std::optional<VideoCapture> VideoCapture::start_screen(std::uint32_t node, int pipewire_fd, std::uint32_t width,
                                                       std::uint32_t height)
{
    return start(screen_pipeline(node, pipewire_fd, width, height), width, height);
}

std::optional<VideoCapture> VideoCapture::start(std::string const& description, std::uint32_t width,
                                                std::uint32_t height)
{
    auto pipeline = SinkPipeline::start(description.c_str(), wake_for_frame);
    if (!pipeline) return std::nullopt;
    return VideoCapture(std::move(*pipeline), width, height);
}

std::optional<std::vector<std::uint8_t>> VideoCapture::latest_frame()
{
    std::optional<std::vector<std::uint8_t>> frame;
    m_pipeline.drain([&](std::span<std::uint8_t const> bytes) { frame.emplace(bytes.begin(), bytes.end()); });
    return frame;
}

} // namespace chat::media
