#!/usr/bin/env bash
# CPU of a two-person call with cameras on: two windows, each in its own D-Bus
# session, share a workspace through the sync server on 127.0.0.1 and join
# "Lounge" with GStreamer's test camera and microphone; once each decodes the
# other's camera, each app's CPU is sampled for 20 s, in % of one core.
# Needs a display: xvfb-run -a bench/media/call_cpu.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export APP=${APP:-$root/build/bin/orvo-chat} CLOSE_WINDOW=${CLOSE_WINDOW:-$root/build/tests/e2e/close_window}
. "$root/tests/e2e/lib.sh"
. "$root/tests/e2e/sync_lib.sh"
export GST_PLUGIN_FEATURE_RANK=audiotestsrc:MAX,fakeaudiosink:MAX,videotestsrc:MAX
IN_DBUS_SESSION=1
seconds=${SECONDS_SAMPLED:-20}

# User plus system time of a process, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

start_server 0
start_window alice
alice_app=$APP_PID
wait_label "$alice_A11Y" sync-status Synced
start_window bob ORVO_CHAT_DOCUMENT="$(head -n 1 "$work/alice/document-url")"
bob_app=$APP_PID
wait_label "$bob_A11Y" sync-status Synced
click_in chat.voice-channel:c_lounge alice bob
for name in alice bob; do
    for _ in $(seq 1 300); do grep -q "call: camera from .* decoded" "$work/$name.log" && break; sleep 0.1; done
    grep -q "call: camera from .* decoded" "$work/$name.log" || fail "$name never decoded a camera frame"
done

before_alice=$(ticks "$alice_app") before_bob=$(ticks "$bob_app")
sleep "$seconds"
after_alice=$(ticks "$alice_app") after_bob=$(ticks "$bob_app")
hz=$(getconf CLK_TCK)
for name in alice bob; do
    before=before_$name after=after_$name
    echo "$name: $(( (${!after} - ${!before}) * 100 / (hz * seconds) )) % of one core"
done
close_windows alice bob
