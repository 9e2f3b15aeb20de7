#pragma once

// A playing GStreamer pipeline that ends in the application sink "sink"; the
// captures of the call (microphone, camera) are one each.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

typedef struct _GstElement GstElement;
typedef struct _GstAppSink GstAppSink;

namespace chat::media {

class SinkPipeline {
public:
    // Runs on GStreamer's thread for each new sample; it must not pull it.
    using SampleNotice = void (*)();

    // Nothing when GStreamer, the pipeline or its sink is unavailable, or it will not play.
    static std::optional<SinkPipeline> start(char const* description, SampleNotice on_sample = nullptr);
    SinkPipeline(SinkPipeline&& other) noexcept;
    SinkPipeline& operator=(SinkPipeline&& other) noexcept;
    ~SinkPipeline();

    // Hands over the bytes of every waiting sample, oldest first; never waits.
    void drain(std::function<void(std::span<std::uint8_t const>)> const& take);

private:
    SinkPipeline(GstElement* pipeline, GstAppSink* sink) : m_pipeline(pipeline), m_sink(sink) {}
    void release();

    GstElement* m_pipeline = nullptr;
    GstAppSink* m_sink = nullptr;
};

} // namespace chat::media
