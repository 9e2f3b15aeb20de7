#include "media/audio_pipeline.h"

#include "media/gst_launch.h"
#include "ui/launch/window_loop.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <utility>

namespace chat::media {

char const* const microphone_pipeline = "autoaudiosrc ! audioconvert ! audioresample ! "
                                        "audio/x-raw,rate=48000,channels=1 ! opusenc ! "
                                        "appsink name=sink sync=false max-buffers=8 drop=true";
char const* const playback_pipeline = "appsrc name=src is-live=true format=time ! opusdec ! audioconvert ! "
                                      "audioresample ! autoaudiosink";

namespace {

// Packets are taken once per frame of the window; an idle window would
// otherwise sleep through up to a quarter second of speech.
void wake_for_packet() { orvo_ui::launch::wake_frame_loop(); }

} // namespace

std::optional<MicrophoneCapture> MicrophoneCapture::start() { return start(wake_for_packet); }

std::optional<MicrophoneCapture> MicrophoneCapture::start(SinkPipeline::SampleNotice on_packet)
{
    auto pipeline = SinkPipeline::start(microphone_pipeline, on_packet);
    if (!pipeline) return std::nullopt;
    return MicrophoneCapture(std::move(*pipeline));
}

std::vector<std::vector<std::uint8_t>> MicrophoneCapture::drain()
{
    std::vector<std::vector<std::uint8_t>> packets;
    m_pipeline.drain([&](std::span<std::uint8_t const> bytes) { packets.emplace_back(bytes.begin(), bytes.end()); });
    return packets;
}

std::optional<AudioPlayback> AudioPlayback::start()
{
    GstElement* pipeline = launch_pipeline(playback_pipeline);
    if (!pipeline) return std::nullopt;
    GstElement* source = child_of_type(pipeline, "src", GST_TYPE_APP_SRC);
    if (!source) {
        gst_object_unref(pipeline);
        return std::nullopt;
    }
    GstCaps* caps = gst_caps_new_simple("audio/x-opus", "rate", G_TYPE_INT, 48000, "channels", G_TYPE_INT, 1,
                                        "channel-mapping-family", G_TYPE_INT, 0, nullptr);
    gst_app_src_set_caps(GST_APP_SRC(source), caps);
    gst_caps_unref(caps);
    g_object_set(source, "format", GST_FORMAT_TIME, nullptr);
    AudioPlayback playback(pipeline, GST_APP_SRC(source));
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return std::nullopt;
    return playback;
}

AudioPlayback::AudioPlayback(AudioPlayback&& other) noexcept
    : m_pipeline(std::exchange(other.m_pipeline, nullptr))
    , m_source(std::exchange(other.m_source, nullptr))
    , m_timeline(other.m_timeline)
{
}

AudioPlayback& AudioPlayback::operator=(AudioPlayback&& other) noexcept
{
    if (this != &other) {
        release();
        m_pipeline = std::exchange(other.m_pipeline, nullptr);
        m_source = std::exchange(other.m_source, nullptr);
        m_timeline = other.m_timeline;
    }
    return *this;
}

AudioPlayback::~AudioPlayback() { release(); }

void AudioPlayback::release()
{
    if (m_source) {
        gst_app_src_end_of_stream(m_source);
        gst_object_unref(std::exchange(m_source, nullptr));
    }
    stop_and_unref(m_pipeline);
}

void AudioPlayback::push(std::span<std::uint8_t const> packet)
{
    if (packet.empty()) return;
    auto const pts_ms = m_timeline.place(running_time_ms());
    if (!pts_ms) return;
    GstBuffer* buffer = gst_buffer_new_memdup(packet.data(), packet.size());
    GST_BUFFER_PTS(buffer) = *pts_ms * GST_MSECOND;
    GST_BUFFER_DURATION(buffer) = packet_ms * GST_MSECOND;
    gst_app_src_push_buffer(m_source, buffer); // takes the buffer; the result is of no use to us
}

std::optional<std::uint64_t> AudioPlayback::running_time_ms() const
{
    GstClock* clock = gst_element_get_clock(m_pipeline);
    if (!clock) return std::nullopt;
    GstClockTime const now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    GstClockTime const base = gst_element_get_base_time(m_pipeline);
    return now > base ? (now - base) / GST_MSECOND : 0;
}

} // namespace chat::media
