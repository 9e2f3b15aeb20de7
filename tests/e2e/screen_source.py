#!/usr/bin/python3
"""A moving test pattern offered as the PipeWire video source "test-screen"."""
import gi

gi.require_version("Gst", "1.0")
from gi.repository import GLib, Gst  # noqa: E402

Gst.init(None)
pipeline = Gst.parse_launch(
    "videotestsrc is-live=true pattern=ball ! video/x-raw,format=RGBA,width=640,height=480,framerate=30/1"
    ' ! pipewiresink mode=provide stream-properties="p,node.name=test-screen,media.class=Video/Source"')
pipeline.set_state(Gst.State.PLAYING)
GLib.MainLoop().run()
