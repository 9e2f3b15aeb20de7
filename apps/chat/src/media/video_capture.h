#pragma once

// Raw video captured by a GStreamer pipeline into an application sink as
// RGBA frames of a fixed size; the sink holds two frames and drops older ones,
// so a slow reader skips frames instead of queueing them.

#include "media/sink_pipeline.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chat::media {

// The launch descriptions of the camera and of a PipeWire screen stream at
// the given size. `pipewire_fd` (when not -1) is the remote the desktop opened
// for the stream: a sandboxed application sees the node only through it.
std::string camera_pipeline(std::uint32_t width, std::uint32_t height);
std::string screen_pipeline(std::uint32_t node, int pipewire_fd, std::uint32_t width, std::uint32_t height);

class VideoCapture {
public:
    // Nothing when GStreamer, the pipeline or its sink is unavailable.
    static std::optional<VideoCapture> start_camera(std::uint32_t width, std::uint32_t height);
    static std::optional<VideoCapture> start_screen(std::uint32_t node, int pipewire_fd, std::uint32_t width,
                                                    std::uint32_t height);

    // The newest frame's bytes, the older waiting ones dropped; nothing when
    // no frame came since the last call. Never waits.
    std::optional<std::vector<std::uint8_t>> latest_frame();

    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }

private:
    // Any pipeline whose element "sink" is an application sink giving RGBA
    // frames of width × height.
    static std::optional<VideoCapture> start(std::string const& description, std::uint32_t width,
                                             std::uint32_t height);
    VideoCapture(SinkPipeline pipeline, std::uint32_t width, std::uint32_t height)
        : m_pipeline(std::move(pipeline)), m_width(width), m_height(height)
    {
    }

    SinkPipeline m_pipeline;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};

} // namespace chat::media
