#!/usr/bin/python3
"""A ScreenCast portal for tests, on whatever session bus it is started in.

It answers as xdg-desktop-portal does, without a dialog: CreateSession,
SelectSources and Start reply with a Request object whose Response signal
follows; Start grants the node given with --node (or refuses, as --answer
says); OpenPipeWireRemote hands out a fresh connection to the PipeWire socket
given with --pipewire-socket. Every call is appended to --log as one JSON line,
so a test can see what the application asked for.
"""
import argparse
import json
import os
import signal
import socket
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

PATH = "/org/freedesktop/portal/desktop"
XML = """
<node>
  <interface name="org.freedesktop.portal.ScreenCast">
    <method name="CreateSession">
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="SelectSources">
      <arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <method name="OpenPipeWireRemote">
      <arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="h" direction="out"/>
    </method>
    <property name="AvailableSourceTypes" type="u" access="read"/>
    <property name="AvailableCursorModes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>
"""
RESPONSE = {"grant": 0, "cancel": 1, "refuse": 2}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--node", type=int, required=True)
    parser.add_argument("--pipewire-socket", required=True)
    parser.add_argument("--answer", choices=RESPONSE, default="grant")
    parser.add_argument("--log", required=True)
    parser.add_argument("--close-after", type=int, help="ms after a grant until the desktop ends the session")
    # SIGUSR1 ends every granted session, as the desktop's "Stop sharing" does.
    args = parser.parse_args()
    info = Gio.DBusNodeInfo.new_for_xml(XML)
    screencast, session_interface, request_interface = info.interfaces
    sessions = {}
    persist = {}  # session → the persist mode SelectSources asked for
    granted = {}  # session → (connection, sender) while its stream runs
    issued = [0]

    def log(entry):
        with open(args.log, "a") as out:
            out.write(json.dumps(entry) + "\n")

    def object_path(kind, sender, token):
        return "%s/%s/%s/%s" % (PATH, kind, sender.lstrip(":").replace(".", "_"), token)

    def respond(connection, sender, path, code, results):
        # After the method's reply, as the real portal answers once the user chose.
        def emit():
            connection.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                   GLib.Variant("(ua{sv})", (code, results)))
            return False
        GLib.idle_add(emit)

    def close(connection, sender, session):
        granted.pop(session, None)
        log({"signal": "Session.Closed", "session": session})
        connection.emit_signal(sender, session, "org.freedesktop.portal.Session", "Closed",
                               GLib.Variant("(a{sv})", ({},)))
        return False

    def close_all():
        for session, (connection, sender) in list(granted.items()):
            close(connection, sender, session)
        return True

    def on_session_call(connection, sender, path, interface, method, params, invocation):
        log({"method": "Session.Close", "session": path})
        sessions.pop(path, None)
        invocation.return_value(None)

    def on_request_call(connection, sender, path, interface, method, params, invocation):
        log({"method": "Request.Close", "request": path})
        invocation.return_value(None)

    def on_call(connection, sender, path, interface, method, params, invocation):
        options = params.unpack()[-1]
        log({"method": method, "options": {k: v for k, v in options.items() if k != "handle_token"}})
        if method == "OpenPipeWireRemote":
            remote = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            remote.connect(args.pipewire_socket)
            fds = Gio.UnixFDList.new_from_array([remote.detach()])
            invocation.return_value_with_unix_fd_list(GLib.Variant("(h)", (0,)), fds)
            return
        request = object_path("request", sender, options["handle_token"])
        connection.register_object(request, request_interface, on_request_call, None, None)
        invocation.return_value(GLib.Variant("(o)", (request,)))
        if method == "CreateSession":
            session = object_path("session", sender, options["session_handle_token"])
            sessions[session] = connection.register_object(session, session_interface, on_session_call, None, None)
            respond(connection, sender, request, 0, {"session_handle": GLib.Variant("s", session)})
        elif method == "SelectSources":
            persist[params.unpack()[0]] = options.get("persist_mode", 0)
            respond(connection, sender, request, 0, {})
        elif method == "Start":
            results = {}
            if RESPONSE[args.answer] == 0:
                results["streams"] = GLib.Variant("a(ua{sv})", [(args.node, {"source_type": GLib.Variant("u", 1)})])
                if persist.get(params.unpack()[0]):
                    issued[0] += 1
                    results["restore_token"] = GLib.Variant("s", "restore-%d" % issued[0])
                granted[params.unpack()[0]] = (connection, sender)
                if args.close_after is not None:
                    GLib.timeout_add(args.close_after, close, connection, sender, params.unpack()[0])
            respond(connection, sender, request, RESPONSE[args.answer], results)

    def on_property(connection, sender, path, interface, name):
        return GLib.Variant("u", {"AvailableSourceTypes": 3, "AvailableCursorModes": 1, "version": 4}[name])

    def on_bus(connection, name):
        connection.register_object(PATH, screencast, on_call, on_property, None)

    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, close_all)
    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                     on_bus, lambda *_: log({"ready": True, "pid": os.getpid()}), lambda *_: loop.quit())
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
