#!/usr/bin/env bash
# The call card in a real window: joining shows it; it expands into the stage
# and collapses back; dragged out of the window it becomes a desktop window of
# its own; dragged back it is in the window again; leaving takes it away.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
# GStreamer's test sources and sink stand in for the microphone, camera and speakers.
export GST_PLUGIN_FEATURE_RANK=audiotestsrc:MAX,fakeaudiosink:MAX,videotestsrc:MAX

# Waits until the node ID is absent from the tree (present with WANT=1).
wait_node() {
    local id=$1 want=${2:-1}
    for _ in $(seq 1 100); do
        if [ -n "$(node_json "$id")" ]; then [ "$want" = 1 ] && return 0; else [ "$want" = 0 ] && return 0; fi
        sleep 0.1
    done
    fail "node $id: expected present=$want"
}

# The app's visible windows, one id a line.
app_windows() { xdotool search --all --onlyvisible --pid "$APP_PID" --name '' 2>/dev/null || true; }

wait_window_count() {
    for _ in $(seq 1 100); do
        [ "$(app_windows | wc -l)" -eq "$1" ] && return 0
        sleep 0.1
    done
    fail "expected $1 windows of the app, found $(app_windows | wc -l)"
}

# Waits until the node's states include STATE (lack it with WANT=0).
wait_state() {
    local id=$1 state=$2 want=${3:-1}
    for _ in $(seq 1 50); do
        if node_json "$id" | python3 -c '
import json, sys
text = sys.stdin.read()
sys.exit(0 if text.strip() and sys.argv[1] in json.loads(text)["states"] else 1)' "$state"; then
            [ "$want" = 1 ] && return 0
        else
            [ "$want" = 0 ] && return 0
        fi
        sleep 0.1
    done
    fail "node $id: expected $state=$want"
}

# Screen position of the window's top-left corner as "x y".
window_origin() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p'; }
window_width() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

# A press at (x, y) on the screen, moved in steps to (x2, y2), then released.
drag() {
    local x=$1 y=$2 x2=$3 y2=$4
    xdotool mousemove "$x" "$y"; sleep 0.2
    xdotool mousedown 1; sleep 0.2
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((x + (x2 - x) * i / 8)) $((y + (y2 - y) * i / 8))
        sleep 0.15
    done
    xdotool mouseup 1; sleep 0.5
}

start_driven_app
read -r wx wy < <(window_origin "$window")

click_node "$window" chat.voice-channel:c_lounge
wait_node chat.call-leave
wait_node chat.call-participants
wait_window_count 1

# Expand into the stage (its camera button is the stage's alone) and collapse back.
click_node "$window" chat.call-expand
wait_node chat.call-audio-only
click_node "$window" chat.call-expand
wait_node chat.call-audio-only 0
wait_node chat.call-participants

# The card's drag strip: the top 30 of the card, whose video ends 8 above the
# participants line and is 0.23 of the window's height.
read -r tx ty < <(node_center chat.call-participants)
video_bottom=$((ty - 19))
strip_y=$((video_bottom - 800 * 23 / 100 - 40 + 15))
drag $((wx + tx)) $((wy + strip_y)) $((wx + 1280 + 100)) $((wy + strip_y))
wait_window_count 2
surface=$(app_windows | grep -v "^$window$" | head -n 1)
[ "$(xdotool getwindowname "$surface")" = "Active call" ] || fail "the second window is not the call"
# It may still be catching up with the pointer: read where it settles.
settled_origin() {
    local now before=""
    for _ in $(seq 1 50); do
        now=$(window_origin "$1")
        [ "$now" = "$before" ] && { echo "$now"; return 0; }
        before=$now
        sleep 0.3
    done
    fail "the call window does not settle"
}
read -r sx sy < <(settled_origin "$surface")
# The card followed the pointer: the surface is centred on it, past the main window's edge.
centre=$((sx + $(window_width "$surface") / 2))
[ "$centre" -gt $((wx + 1280)) ] || fail "the call window is centred at $centre, inside the main window"
if [ -n "${SHOTS:-}" ]; then "$GRAB_WINDOW" "$surface" > "$SHOTS/call-surface.ppm"; "$GRAB_WINDOW" "$window" > "$SHOTS/call-detached-window.ppm"; fi

# The call window takes the keyboard: Tab walks the card's own controls (the
# participants line first), Return and Space press the focused one, Escape
# lets go.
xdotool windowfocus --sync "$surface"
sleep 0.5 # SDL takes a focus change in a moment later
xdotool key Tab
wait_state chat.call-participants focused
if [ -n "${SHOTS:-}" ]; then sleep 0.3; "$GRAB_WINDOW" "$surface" > "$SHOTS/call-surface-focused.ppm"; fi
xdotool key Tab Return
wait_state chat.call-mute checked
xdotool key space
wait_state chat.call-mute checked 0
xdotool key Escape
wait_state chat.call-participants focused 0

# Expanded from there (its fourth control), the call is the window's stage;
# collapsed, the card is back on the desktop under its own title.
xdotool key Tab Tab Tab Tab Return
wait_window_count 1
wait_node chat.call-audio-only
click_node "$window" chat.call-expand
wait_window_count 2
surface=$(app_windows | grep -v "^$window$" | head -n 1)
[ "$(xdotool getwindowname "$surface")" = "Active call" ] || fail "the call window came back as $(xdotool getwindowname "$surface")"
read -r sx sy < <(settled_origin "$surface")

# Back over the window by the surface's own strip (8 of margin, then the card's 30).
drag $((sx + 60)) $((sy + 20)) $((wx + 500)) $((wy + 300))
wait_window_count 1
if [ -n "${SHOTS:-}" ]; then sleep 0.3; "$GRAB_WINDOW" "$window" > "$SHOTS/call-returned-window.ppm"; fi
# Near where it was dropped: the press was 52 into the card and 12 into its
# strip, so the card's outer edge lands at (448, 288) and its participants line
# at (448 + 344 / 2, 288 + 40 + 184 + 19).
read -r px py < <(node_center chat.call-participants)
[ $((px - 620)) -ge -3 ] && [ $((px - 620)) -le 3 ] && [ $((py - 531)) -ge -3 ] && [ $((py - 531)) -le 3 ] ||
    fail "the card came back at ($px, $py), not where it was dropped"

click_node "$window" chat.call-leave
wait_node chat.call-participants 0
"$CLOSE_WINDOW" "$window"
expect_exit 0
echo ok
