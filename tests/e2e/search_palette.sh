#!/usr/bin/env bash
# Search through the window: a document written by the npm Automerge package
# holds a unique word in a channel that is not open; Ctrl+K, the word, Enter
# opens that channel with the message highlighted.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# Waits until the node's JSON matches a Python expression over `n`.
wait_for() {
    local id=$1 test=$2 json
    for _ in $(seq 1 50); do
        json=$(node_json "$id")
        if [ -n "$json" ] && python3 -c "import json,sys; n=json.loads(sys.argv[1]); sys.exit(0 if ($test) else 1)" "$json"; then
            return 0
        fi
        sleep 0.1
    done
    fail "node $id never satisfied: $test (last: ${json:-absent})"
}

A11Y=$(mktemp)
export ORVO_UI_A11Y_DUMP=$A11Y
DATA=$(mktemp -d)
export XDG_DATA_HOME=$(mktemp -d)
trap 'rm -rf "$DATA" "$XDG_DATA_HOME" "$A11Y"' EXIT
node "$(dirname "$0")/make_search_document.mjs" "$DATA/workspace.automerge"

ORVO_CHAT_DATA="$DATA" "$APP" &
APP_PID=$!
window=$(wait_for_window)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
wait_for conversation-heading 'n["label"] == "# general"'

xdotool key --window "$window" ctrl+k
wait_for search-input '"focused" in n.get("states", [])'
xdotool type --window "$window" --delay 40 "xylophonist"
wait_for "search-result:chat.message:m_target" '"selected" in n.get("states", [])'
if [ -n "${SHOTS:-}" ]; then "$GRAB_WINDOW" "$window" > "$SHOTS/search-palette-window.ppm"; fi

xdotool key --window "$window" Return
wait_for conversation-heading 'n["label"] == "# ops"'
wait_for message:m_target '"selected" in n.get("states", [])'
[ -z "$(node_json search-palette)" ] || fail "the palette is still open"
if [ -n "${SHOTS:-}" ]; then sleep 0.3; "$GRAB_WINDOW" "$window" > "$SHOTS/search-revealed-window.ppm"; fi

"$CLOSE_WINDOW" "$window"
expect_exit 0
echo ok
