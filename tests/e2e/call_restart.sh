#!/usr/bin/env bash
# A call the user did not leave survives closing the window: the app keeps its
# continuation in "call-continuation" and the next start is in the call again.
# Muting after the restart proves it: the kept continuation follows the mute
# only while the call is live.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# Waits until the node's states include (or, with "not", leave out) "checked".
wait_checked() {
    local id=$1 want=${2:-}
    for _ in $(seq 1 50); do
        if node_json "$id" | grep -q '"checked"'; then [ -z "$want" ] && return 0
        else [ "$want" = not ] && return 0
        fi
        sleep 0.1
    done
    fail "$id is not ${want:+un}checked"
}

start_driven_app
click_node "$window" chat.voice-channel:c_lounge
node_center chat.call-mute >/dev/null
wait_checked chat.call-mute not
"$CLOSE_WINDOW" "$window"
expect_exit 0
[ -s "$DATA/call-continuation" ] || fail "no call continuation was kept in $DATA"
grep -q 'c_lounge' "$DATA/call-continuation" || fail "the kept continuation is not the Lounge call"

KEEP_DATA=$DATA start_driven_app
click_node "$window" chat.call-mute
wait_checked chat.call-mute
"$CLOSE_WINDOW" "$window"
expect_exit 0
grep -q '"microphone_muted\\":true' "$DATA/call-continuation" || fail "the kept continuation does not follow the mute"
echo "ok"
