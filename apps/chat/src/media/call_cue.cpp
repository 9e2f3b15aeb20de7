#include "media/call_cue.h"

#include "media/gst_init.h"

#include <gst/gst.h>

#include <chrono>
#include <thread>

namespace chat::media {
namespace {

void release(GstElement*& pipeline)
{
    if (!pipeline)
        return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    pipeline = nullptr;
}

} // namespace

std::string call_cue_pipeline(bool joining)
{
    return "audiotestsrc num-buffers=8 freq=" + std::to_string(joining ? 523 : 784)
        + " volume=0.3 ! audioconvert ! autoaudiosink";
}

CuePlayer::~CuePlayer() { release(m_last); }

void CuePlayer::play(bool joining)
{
    if (!gstreamer_ready())
        return;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(call_cue_pipeline(joining).c_str(), &error);
    g_clear_error(&error);
    if (!pipeline)
        return;
    release(m_last);
    m_last = pipeline;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    auto* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, pipeline);
    std::thread([weak] {
        std::this_thread::sleep_for(std::chrono::milliseconds(260));
        if (auto* alive = static_cast<GstElement*>(g_weak_ref_get(weak))) {
            gst_element_set_state(alive, GST_STATE_NULL);
            gst_object_unref(alive);
        }
        g_weak_ref_clear(weak);
        g_free(weak);
    }).detach();
}

} // namespace chat::media
