#include "media/video_capture.h"

#include "media/gst_launch.h"
#include "ui/launch/window_loop.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <utility>

namespace chat::media {

std::string camera_pipeline(std::uint32_t width, std::uint32_t height)
{
    return "autovideosrc ! videoconvert ! videoscale ! video/x-raw,format=RGBA,width=" + std::to_string(width) +
           ",height=" + std::to_string(height) + " ! appsink name=sink sync=false max-buffers=2 drop=true";
}

namespace {

// Frames are taken once per frame of the window; an idle window would
// otherwise sleep through them, so each one that arrives wakes it.
GstFlowReturn wake_for_frame(GstAppSink*, gpointer)
{
    orvo_ui::launch::wake_frame_loop();
    return GST_FLOW_OK;
}

} // namespace

std::optional<VideoCapture> VideoCapture::start_camera(std::uint32_t width, std::uint32_t height)
{
    return start(camera_pipeline(width, height), width, height);
}

std::optional<VideoCapture> VideoCapture::start(std::string const& description, std::uint32_t width,
                                                std::uint32_t height)
{
    GstElement* pipeline = launch_pipeline(description.c_str());
    if (!pipeline) return std::nullopt;
    GstElement* sink = child_of_type(pipeline, "sink", GST_TYPE_APP_SINK);
    if (!sink) {
        gst_object_unref(pipeline);
        return std::nullopt;
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = wake_for_frame;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, nullptr, nullptr);
    VideoCapture capture(pipeline, GST_APP_SINK(sink), width, height);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return std::nullopt;
    return capture;
}

VideoCapture::VideoCapture(VideoCapture&& other) noexcept
    : m_pipeline(std::exchange(other.m_pipeline, nullptr))
    , m_sink(std::exchange(other.m_sink, nullptr))
    , m_width(other.m_width)
    , m_height(other.m_height)
{
}

VideoCapture& VideoCapture::operator=(VideoCapture&& other) noexcept
{
    if (this != &other) {
        release();
        m_pipeline = std::exchange(other.m_pipeline, nullptr);
        m_sink = std::exchange(other.m_sink, nullptr);
        m_width = other.m_width;
        m_height = other.m_height;
    }
    return *this;
}

VideoCapture::~VideoCapture() { release(); }

void VideoCapture::release()
{
    stop_and_unref(m_pipeline);
    if (m_sink) gst_object_unref(std::exchange(m_sink, nullptr));
}

std::optional<std::vector<std::uint8_t>> VideoCapture::latest_frame()
{
    std::optional<std::vector<std::uint8_t>> frame;
    while (GstSample* sample = gst_app_sink_try_pull_sample(m_sink, 0)) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            frame.emplace(map.data, map.data + map.size);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    return frame;
}

} // namespace chat::media
