#include "media/sink_pipeline.h"

#include "media/gst_launch.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <utility>

namespace chat::media {

namespace {

GstFlowReturn notify_sample(GstAppSink*, gpointer notice)
{
    reinterpret_cast<SinkPipeline::SampleNotice>(notice)();
    return GST_FLOW_OK;
}

} // namespace

std::optional<SinkPipeline> SinkPipeline::start(char const* description, SampleNotice on_sample)
{
    GstElement* pipeline = launch_pipeline(description);
    if (!pipeline) return std::nullopt;
    GstElement* sink = child_of_type(pipeline, "sink", GST_TYPE_APP_SINK);
    if (!sink) {
        gst_object_unref(pipeline);
        return std::nullopt;
    }
    if (on_sample) {
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = notify_sample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, reinterpret_cast<gpointer>(on_sample), nullptr);
    }
    SinkPipeline started(pipeline, GST_APP_SINK(sink));
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return std::nullopt;
    return started;
}

SinkPipeline::SinkPipeline(SinkPipeline&& other) noexcept
    : m_pipeline(std::exchange(other.m_pipeline, nullptr)), m_sink(std::exchange(other.m_sink, nullptr))
{
}

SinkPipeline& SinkPipeline::operator=(SinkPipeline&& other) noexcept
{
    if (this != &other) {
        release();
        m_pipeline = std::exchange(other.m_pipeline, nullptr);
        m_sink = std::exchange(other.m_sink, nullptr);
    }
    return *this;
}

SinkPipeline::~SinkPipeline() { release(); }

void SinkPipeline::release()
{
    stop_and_unref(m_pipeline);
    if (m_sink) gst_object_unref(std::exchange(m_sink, nullptr));
}

void SinkPipeline::drain(std::function<void(std::span<std::uint8_t const>)> const& take)
{
    while (GstSample* sample = gst_app_sink_try_pull_sample(m_sink, 0)) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            take(std::span<std::uint8_t const>(map.data, map.size));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
}

} // namespace chat::media
