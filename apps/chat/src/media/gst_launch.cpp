#include "media/gst_launch.h"

#include "media/gst_init.h"

#include <gst/gst.h>

namespace chat::media {

GstElement* launch_pipeline(char const* description)
{
    if (!gstreamer_ready()) return nullptr;
    GError* error = nullptr;
    GstElement* element = gst_parse_launch(description, &error);
    g_clear_error(&error);
    if (element && !GST_IS_BIN(element)) {
        gst_object_unref(element);
        return nullptr;
    }
    return element;
}

GstElement* child_of_type(GstElement* pipeline, char const* name, GType type)
{
    GstElement* child = gst_bin_get_by_name(GST_BIN(pipeline), name);
    if (child && !G_TYPE_CHECK_INSTANCE_TYPE(child, type)) {
        gst_object_unref(child);
        return nullptr;
    }
    return child;
}

void stop_and_unref(GstElement*& pipeline)
{
    if (!pipeline) return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    pipeline = nullptr;
}

} // namespace chat::media
