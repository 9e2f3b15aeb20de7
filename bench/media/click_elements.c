/* Two GStreamer elements for the mouth-to-ear bench, ranked up in place of a
 * microphone and a speaker:
 *
 * benchclicksrc  a live microphone: 20 ms buffers of 48 kHz mono S16 silence,
 *                each one handed out when its last sample has been "heard",
 *                with a 4 ms click every second; it prints when each click
 *                began, on the monotonic clock.
 * benchstampsink a speaker that plays on the clock and prints when a click
 *                begins to sound: the first loud sample after a quiet stretch.
 *
 * Both print to standard error as "bench-click: sent|heard <ns>"; two
 * processes on one machine share the monotonic clock, so the difference is
 * the delay from mouth to ear. */

#define PACKAGE "chat-bench"

#include <gst/audio/audio.h>
#include <gst/base/gstbasesink.h>
#include <gst/base/gstpushsrc.h>
#include <gst/gst.h>

#include <stdio.h>
#include <string.h>
#include <stdlib.h>

#define RATE 48000
#define BUFFER_SAMPLES (RATE / 50)
#define CLICK_EVERY 50 /* buffers: 1 s, longer than any delay expected, so pairs cannot mix */
#define CLICK_SAMPLES (RATE / 250)
#define LOUD 8000
/* A click counts again only after this many quiet samples (100 ms). */
#define QUIET_BEFORE_CLICK (RATE / 10)

#define CAPS "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1"

/* ---- benchclicksrc ---- */

typedef struct {
    GstPushSrc parent;
    guint64 buffers;
} BenchClickSrc;
typedef struct {
    GstPushSrcClass parent_class;
} BenchClickSrcClass;

G_DEFINE_TYPE(BenchClickSrc, bench_click_src, GST_TYPE_PUSH_SRC)

static GstStaticPadTemplate click_src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(CAPS));

static GstFlowReturn click_src_create(GstPushSrc* push, GstBuffer** out)
{
    BenchClickSrc* self = (BenchClickSrc*)push;
    GstClockTime const start = self->buffers * 20 * GST_MSECOND;
    GstClock* clock = gst_element_get_clock(GST_ELEMENT(push));
    if (!clock) return GST_FLOW_FLUSHING;
    GstClockTime const base = gst_element_get_base_time(GST_ELEMENT(push));
    /* A microphone delivers a buffer once its last sample is in. */
    GstClockID until = gst_clock_new_single_shot_id(clock, base + start + 20 * GST_MSECOND);
    GstClockReturn waited = gst_clock_id_wait(until, NULL);
    gst_clock_id_unref(until);
    gst_object_unref(clock);
    if (waited == GST_CLOCK_UNSCHEDULED) return GST_FLOW_FLUSHING;

    GstBuffer* buffer = gst_buffer_new_allocate(NULL, BUFFER_SAMPLES * 2, NULL);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    gint16* samples = (gint16*)map.data;
    memset(samples, 0, BUFFER_SAMPLES * 2);
    gboolean const click = self->buffers % CLICK_EVERY == CLICK_EVERY - 1;
    if (click)
        for (int i = 0; i < CLICK_SAMPLES; ++i) samples[i] = (i / 24) % 2 ? -28000 : 28000; /* 1 kHz square */
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = start;
    GST_BUFFER_DURATION(buffer) = 20 * GST_MSECOND;
    GST_BUFFER_OFFSET(buffer) = self->buffers * BUFFER_SAMPLES;
    ++self->buffers;
    if (click) fprintf(stderr, "bench-click: sent %" G_GUINT64_FORMAT "\n", (guint64)(base + start));
    *out = buffer;
    return GST_FLOW_OK;
}

static gboolean click_src_start(GstBaseSrc* src)
{
    ((BenchClickSrc*)src)->buffers = 0;
    return TRUE;
}

static void bench_click_src_init(BenchClickSrc* self)
{
    gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}

static void bench_click_src_class_init(BenchClickSrcClass* klass)
{
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &click_src_template);
    gst_element_class_set_static_metadata(element, "Bench click microphone", "Source/Audio",
                                          "Live silence with a click every second", "Chat");
    GST_BASE_SRC_CLASS(klass)->start = click_src_start;
    GST_PUSH_SRC_CLASS(klass)->create = click_src_create;
}

/* ---- benchstampsink ---- */

typedef struct {
    GstBaseSink parent;
    guint64 quiet_samples;
} BenchStampSink;
typedef struct {
    GstBaseSinkClass parent_class;
} BenchStampSinkClass;

G_DEFINE_TYPE(BenchStampSink, bench_stamp_sink, GST_TYPE_BASE_SINK)

static GstStaticPadTemplate stamp_sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(CAPS));

static GstFlowReturn stamp_sink_render(GstBaseSink* sink, GstBuffer* buffer)
{
    BenchStampSink* self = (BenchStampSink*)sink;
    GstClock* clock = gst_element_get_clock(GST_ELEMENT(sink));
    /* Rendered on the clock: this buffer starts sounding now. */
    GstClockTime const now = clock ? gst_clock_get_time(clock) : GST_CLOCK_TIME_NONE;
    if (clock) gst_object_unref(clock);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_FLOW_ERROR;
    gint16 const* samples = (gint16 const*)map.data;
    gsize const count = map.size / 2;
    for (gsize i = 0; i < count; ++i) {
        if (abs(samples[i]) < LOUD) {
            ++self->quiet_samples;
            continue;
        }
        if (self->quiet_samples >= QUIET_BEFORE_CLICK && GST_CLOCK_TIME_IS_VALID(now))
            fprintf(stderr, "bench-click: heard %" G_GUINT64_FORMAT "\n",
                    (guint64)(now + gst_util_uint64_scale(i, GST_SECOND, RATE)));
        self->quiet_samples = 0;
    }
    gst_buffer_unmap(buffer, &map);
    return GST_FLOW_OK;
}

static void bench_stamp_sink_init(BenchStampSink* self)
{
    gst_base_sink_set_sync(GST_BASE_SINK(self), TRUE);
    self->quiet_samples = 0;
}

static void bench_stamp_sink_class_init(BenchStampSinkClass* klass)
{
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &stamp_sink_template);
    gst_element_class_set_static_metadata(element, "Bench click speaker", "Sink/Audio",
                                          "Prints when each click begins to sound", "Chat");
    GST_BASE_SINK_CLASS(klass)->render = stamp_sink_render;
}

static gboolean plugin_init(GstPlugin* plugin)
{
    return gst_element_register(plugin, "benchclicksrc", GST_RANK_NONE, bench_click_src_get_type()) &&
           gst_element_register(plugin, "benchstampsink", GST_RANK_NONE, bench_stamp_sink_get_type());
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, benchclick, "Mouth-to-ear bench elements", plugin_init, "1.0",
                  "LGPL", "chat", "local")
