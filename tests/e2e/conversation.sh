#!/usr/bin/env bash
# Everyday conversation in a fresh workspace, through the real window: a message gets its
# first reaction and a thread through the hover bar, a deleted reply comes back with Ctrl+Z,
# and a message is typed and sent with the keyboard alone after Tab. The npm Automerge
# package then reads the saved document.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

start_driven_app

click_node "$window" chat.composer
xdotool type --delay 20 "hello there"
xdotool key Return
sleep 0.5

# The message's own id, from its node in the message list.
message=$(python3 - "$A11Y" <<'PY'
import json, sys
def walk(n):
    yield n
    for c in n.get("children", []): yield from walk(c)
ids = [n["id"] for n in walk(json.load(open(sys.argv[1]))) if n["id"].startswith("message:") and n["label"].endswith(": hello there")]
print(ids[0].split(":", 1)[1] if ids else "")
PY
)
[ -n "$message" ] || fail "the sent message has no node"

# Hovering the message shows its bar; the first reaction comes from there.
xy=$(node_center "message:$message")
xdotool mousemove --window "$window" ${xy% *} ${xy#* }
sleep 0.4
click_node "$window" "chat.add-reaction:$message"
click_node "$window" "chat.emoji-choice:👍"

# A thread for a message without replies, and the first reply in it.
xdotool mousemove --window "$window" ${xy% *} ${xy#* }
sleep 0.4
click_node "$window" "chat.open-thread:$message"
xdotool type --delay 20 "first reply"
xdotool key Return
sleep 0.5

reply=$(python3 - "$A11Y" "$message" <<'PY'
import json, sys
def walk(n):
    yield n
    for c in n.get("children", []): yield from walk(c)
ids = [n["id"].split(":", 1)[1] for n in walk(json.load(open(sys.argv[1]))) if n["id"].startswith("chat.message-actions:")]
print(next((i for i in ids if i != sys.argv[2]), ""))
PY
)
[ -n "$reply" ] || fail "the reply has no bar"

# Its menu deletes it; Ctrl+Z brings it back.
click_node "$window" "chat.message-actions:$reply"
click_node "$window" context-menu:item:5 # Delete message
sleep 0.3
[ -z "$(node_json "chat.message-actions:$reply")" ] || fail "the reply was not deleted"
[ -n "$(node_json chat.undo)" ] || fail "no Undo after deleting"
xdotool key ctrl+z
sleep 0.5
node_center "chat.message-actions:$reply" >/dev/null

# Keyboard alone: Tab until the main composer has the ring, then type and send.
for _ in $(seq 1 200); do
    xdotool key Tab
    sleep 0.15
    focused=$(node_json chat.composer | python3 -c 'import json, sys; t = sys.stdin.read(); print("focused" in json.loads(t)["states"] if t.strip() else False)')
    [ "$focused" = "True" ] && break
done
[ "$focused" = "True" ] || fail "Tab never reached the composer"
xdotool type --delay 40 "a b c"
xdotool key Return
sleep 0.5

"$CLOSE_WINDOW" "$window"
expect_exit 0
node "$(dirname "$0")/check_conversation.mjs" "$DATA/workspace.automerge" "$message" "$reply"
