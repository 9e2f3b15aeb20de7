#!/usr/bin/env bash
# Two windows, each in a D-Bus session of its own so calls may use the
# network, share a workspace through the sync server and join "Lounge": media
# goes both ways over the peer-to-peer transport, each one decodes the other's
# camera, and each one's document lists both in the call with network tickets.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sync_lib.sh"
# GStreamer's test sources and sink stand in for microphones, cameras and speakers.
export GST_PLUGIN_FEATURE_RANK=audiotestsrc:MAX,fakeaudiosink:MAX,videotestsrc:MAX
IN_DBUS_SESSION=1

# Waits until LOG has a line matching PATTERN; WHAT says what was missing.
wait_logged() {
    local log=$1 pattern=$2 what=$3
    for _ in $(seq 1 200); do
        grep -q "$pattern" "$log" && return 0
        sleep 0.1
    done
    cat "$log" >&2; fail "$what in $log"
}

start_server 0
start_window alice
wait_label "$alice_A11Y" sync-status Synced
url=$(head -n 1 "$work/alice/document-url")
start_window bob ORVO_CHAT_DOCUMENT="$url"
wait_label "$bob_A11Y" sync-status Synced

click_in chat.voice-channel:c_lounge alice bob
for name in alice bob; do
    wait_logged "$work/$name.log" "call: media from .* arrived" "no media arrived"
    wait_logged "$work/$name.log" "call: camera from .* decoded" "no camera decoded"
done

close_windows alice bob
# Each window's own file lists both of them in the call with network tickets.
for name in alice bob; do node "$here/check_call.mjs" "$work/$name/workspace.automerge" c_lounge 2; done
echo ok
