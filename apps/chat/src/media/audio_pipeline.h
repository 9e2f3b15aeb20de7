#pragma once

// Call audio: the microphone captured and encoded to Opus (48 kHz, mono) by
// one GStreamer pipeline, and each peer's packets played through a pipeline
// of their own, on a timeline kept close to its clock.

#include "media/playout_timeline.h"
#include "media/sink_pipeline.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstAppSrc GstAppSrc;

namespace chat::media {

extern char const* const microphone_pipeline;
extern char const* const playback_pipeline;

class MicrophoneCapture {
public:
    // Nothing when GStreamer, the pipeline or its sink is unavailable. Each
    // packet encoded wakes the idle frame loop, or calls `on_packet` instead.
    static std::optional<MicrophoneCapture> start();
    static std::optional<MicrophoneCapture> start(SinkPipeline::SampleNotice on_packet);

    // The encoded packets captured since the last call, oldest first; never waits.
    std::vector<std::vector<std::uint8_t>> drain();

private:
    explicit MicrophoneCapture(SinkPipeline pipeline) : m_pipeline(std::move(pipeline)) {}

    SinkPipeline m_pipeline;
};

class AudioPlayback {
public:
    static constexpr std::uint64_t packet_ms = PlayoutTimeline::packet_ms;

    static std::optional<AudioPlayback> start();
    AudioPlayback(AudioPlayback&& other) noexcept;
    AudioPlayback& operator=(AudioPlayback&& other) noexcept;
    // Ends the stream before the pipeline stops.
    ~AudioPlayback();

    // One Opus packet, stamped at its place on the timeline or dropped when
    // it would only add delay; empty ones are ignored.
    void push(std::span<std::uint8_t const> packet);
    std::uint64_t next_pts_ms() const { return m_timeline.next_pts_ms(); }
    // The playback clock's running time, once the pipeline has a clock.
    std::optional<std::uint64_t> running_time_ms() const;

private:
    AudioPlayback(GstElement* pipeline, GstAppSrc* source) : m_pipeline(pipeline), m_source(source) {}
    void release();

    GstElement* m_pipeline = nullptr;
    GstAppSrc* m_source = nullptr;
    PlayoutTimeline m_timeline;
};

} // namespace chat::media
