#pragma once

// The steps every call pipeline shares: launch a description, find the
// application element it ends or starts with, stop and release it.

#include <gst/gst.h>

namespace chat::media {

// A launched description that is a whole pipeline, or nothing (GStreamer
// missing, the description unparsable or a lone element).
GstElement* launch_pipeline(char const* description);

// The element called `name` if it has the type asked for (a new reference).
GstElement* child_of_type(GstElement* pipeline, char const* name, GType type);

// Sets the pipeline to null, releases it and clears the pointer.
void stop_and_unref(GstElement*& pipeline);

} // namespace chat::media
