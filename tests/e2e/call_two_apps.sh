#!/usr/bin/env bash
# Two windows, each in a D-Bus session of its own so calls may use the
# network, share a workspace through the sync server and join "Lounge": media
# goes both ways over the peer-to-peer transport, and each one's document lists
# both in the call with network tickets.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sync_lib.sh"
# GStreamer's test source and sink stand in for microphones and speakers.
export GST_PLUGIN_FEATURE_RANK=audiotestsrc:MAX,fakeaudiosink:MAX
IN_DBUS_SESSION=1

# Waits until LOG says that media from someone arrived.
wait_heard() {
    local log=$1
    for _ in $(seq 1 200); do
        grep -q "call: media from .* arrived" "$log" && return 0
        sleep 0.1
    done
    cat "$log" >&2; fail "no media arrived in $log"
}

start_server 0
start_window alice
wait_label "$alice_A11Y" sync-status Synced
url=$(head -n 1 "$work/alice/document-url")
start_window bob ORVO_CHAT_DOCUMENT="$url"
wait_label "$bob_A11Y" sync-status Synced

for name in alice bob; do
    win=${name}_WIN a11y=${name}_A11Y
    A11Y=${!a11y}
    bring_forward "${!win}"
    click_node "${!win}" chat.voice-channel:c_lounge
done
wait_heard "$work/alice.log"
wait_heard "$work/bob.log"

for name in alice bob; do
    win=${name}_WIN pid=${name}_PID
    "$CLOSE_WINDOW" "${!win}"
    APP_PID=${!pid}
    expect_exit 0
done
# Each window's own file lists both of them in the call with network tickets.
for name in alice bob; do node "$here/check_call.mjs" "$work/$name/workspace.automerge" c_lounge 2; done
echo ok
