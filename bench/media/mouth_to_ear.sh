#!/usr/bin/env bash
# Mouth-to-ear delay of a two-person call on 127.0.0.1: two windows, each in
# its own D-Bus session, share a workspace through the sync server and join
# "Lounge". Their microphone is benchclicksrc (a click every second) and their
# speaker benchstampsink (stamps when a click starts to sound), both ranked up
# from bench/media's plugin; each click's delay is the time from its first
# sample at one app to its first loud sample at the other's speaker, on the
# shared monotonic clock. Both directions are sampled for SECONDS_SAMPLED
# (default 60) and p50, p99 and the largest are printed, in ms; SERIES=1 lists
# every click in order. With
# CAMERA=off both turn their camera off (audio only) once in the call.
# The delay covers capture (one 20 ms buffer), Opus, the app's frame loop,
# QUIC on loopback, the receive side and decoding; not a sound card's own buffer.
# Needs a display: xvfb-run -a bench/media/mouth_to_ear.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export APP=${APP:-$root/build/bin/orvo-chat} CLOSE_WINDOW=${CLOSE_WINDOW:-$root/build/tests/e2e/close_window}
. "$root/tests/e2e/lib.sh"
. "$root/tests/e2e/sync_lib.sh"
export GST_PLUGIN_PATH=${BENCH_PLUGINS:-$root/build/bench/media/gst-plugins}
[ -e "$GST_PLUGIN_PATH/libgstbenchclick.so" ] || fail "build the gstbenchclick target first"
export GST_PLUGIN_FEATURE_RANK=benchclicksrc:MAX,benchstampsink:MAX,videotestsrc:MAX
IN_DBUS_SESSION=1
seconds=${SECONDS_SAMPLED:-60}

start_server 0
start_window alice
wait_label "$alice_A11Y" sync-status Synced
start_window bob ORVO_CHAT_DOCUMENT="$(head -n 1 "$work/alice/document-url")"
wait_label "$bob_A11Y" sync-status Synced
click_in chat.voice-channel:c_lounge alice bob
if [ "${CAMERA:-on}" = off ]; then
    click_in chat.call-expand alice bob
    click_in chat.call-audio-only alice bob
fi
for name in alice bob; do
    for _ in $(seq 1 300); do grep -q "bench-click: heard" "$work/$name.log" && break; sleep 0.1; done
    grep -q "bench-click: heard" "$work/$name.log" || fail "$name never heard a click"
done
sleep "$seconds"
close_windows alice bob

# Each click heard is paired with the latest click the other app sent before it.
python3 - "$work/alice.log" "$work/bob.log" <<'PY'
import bisect, os, sys
def stamps(path, kind):
    return sorted(int(l.split()[2]) for l in open(path) if l.startswith("bench-click: " + kind))
delays, sent_total = [], 0
for speaker, listener in ((sys.argv[1], sys.argv[2]), (sys.argv[2], sys.argv[1])):
    sent = stamps(speaker, "sent")
    sent_total += len(sent)
    for heard in stamps(listener, "heard"):
        i = bisect.bisect_right(sent, heard)
        if i: delays.append((heard - sent[i - 1]) / 1e6)
        if i and os.environ.get("SERIES"): print("%s heard %.3f s after start: %.1f ms" % (listener[-9:], (heard - sent[0]) / 1e9, delays[-1]))
delays.sort()
if not delays: sys.exit("no click was heard")
pick = lambda q: delays[min(len(delays) - 1, int(q * len(delays)))]
# Clicks sent before the peers connected, or dropped by a stalled frame loop, are never heard.
print("clicks sent: %d, heard: %d" % (sent_total, len(delays)))
print("mouth-to-ear p50: %.1f ms, p99: %.1f ms, max: %.1f ms (goal p99 <= 150 ms, moonshot <= 60 ms)"
      % (pick(0.5), pick(0.99), delays[-1]))
PY
