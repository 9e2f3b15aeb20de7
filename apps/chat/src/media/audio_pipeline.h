#pragma once

// Call audio: the microphone captured and encoded to Opus (48 kHz, mono) by
// one GStreamer pipeline, and every peer's packets played through another, on
// one timeline that advances 20 ms per packet whoever sent it.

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
    static constexpr std::uint64_t packet_ms = 20;

    static std::optional<AudioPlayback> start();
    AudioPlayback(AudioPlayback&& other) noexcept;
    AudioPlayback& operator=(AudioPlayback&& other) noexcept;
    // Ends the stream before the pipeline stops.
    ~AudioPlayback();

    // One Opus packet, stamped at the next 20 ms of the timeline; empty ones are ignored.
    void push(std::span<std::uint8_t const> packet);
    std::uint64_t next_pts_ms() const { return m_next_pts_ms; }

private:
    AudioPlayback(GstElement* pipeline, GstAppSrc* source) : m_pipeline(pipeline), m_source(source) {}
    void release();

    GstElement* m_pipeline = nullptr;
    GstAppSrc* m_source = nullptr;
    std::uint64_t m_next_pts_ms = 0;
};

} // namespace chat::media
