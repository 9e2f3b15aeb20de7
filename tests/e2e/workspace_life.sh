#!/usr/bin/env bash
# A workspace's life in the real window: one made from the rail and opened, a
# message pinned and revealed from the header's pin list, the people panel
# closed and brought back, and a picture dropped on the window from outside the
# attachment directory (a real XDND drop). The npm Automerge package then reads
# the saved document.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

PICTURES=$(mktemp -d)
export ORVO_CHAT_ATTACH_DIR=$(mktemp -d) # empty: the dropped file lies elsewhere
export XDG_DATA_HOME=$(mktemp -d)        # the content store lives under it
# A desktop of its own: Downloads under HOME, the opened copies in the cache, and
# one default application for text files that records what it was handed.
export HOME=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d) XDG_CACHE_HOME=$(mktemp -d)
trap 'rm -rf "$PICTURES" "$ORVO_CHAT_ATTACH_DIR" "$XDG_DATA_HOME" "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"' EXIT
mkdir -p "$XDG_DATA_HOME/applications" "$HOME/handled"
cat > "$HOME/record-open.sh" <<SH
#!/bin/sh
{ printf '%s\\n' "\$1"; cat "\$1"; } > "$HOME/record" && mv "$HOME/record" "$HOME/handled/"
SH
chmod +x "$HOME/record-open.sh"
printf '[Desktop Entry]\nType=Application\nName=Record open\nExec=%s %%f\nMimeType=text/plain;\n' \
    "$HOME/record-open.sh" > "$XDG_DATA_HOME/applications/record-open.desktop"
printf '[Default Applications]\ntext/plain=record-open.desktop\n' > "$XDG_CONFIG_HOME/mimeapps.list"
printf 'the minutes, line one\n' > "$PICTURES/meeting notes.txt"
python3 - "$PICTURES/dropped shot.png" <<'PY'
import struct, sys, zlib
w, h = 40, 30
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + bytes([200, y * 8 % 256, 90]) * w for y in range(h))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
key=$(sha256sum "$PICTURES/dropped shot.png" | cut -d' ' -f1)

# Waits until a node is there (or, with "gone", until it is not).
wait_node() {
    for _ in $(seq 1 50); do
        if [ -n "$(node_json "$1")" ]; then [ "${2:-}" != gone ] && return 0
        else [ "${2:-}" = gone ] && return 0; fi
        sleep 0.1
    done
    fail "node $1 ${2:-never came}"
}

start_driven_app

# A new workspace: the rail's "+" asks for a name and opens what it makes.
click_node "$window" chat.create-workspace
xdotool type --delay 20 "Studio"
xdotool key Return
wait_node chat.workspace:ws_home # the starter workspace is one click away on the rail
[ "$(node_label chat.current-context)" = "Studio channels, current workspace" ] || fail "Studio is not open"
[ "$(node_label conversation-heading)" = "# general" ] || fail "the new workspace's general is not open"

# A message, pinned from its menu, then revealed from the pin list.
click_node "$window" chat.composer
xdotool type --delay 20 "pin me"
xdotool key Return
sleep 0.5
message=$(python3 -c "
import json
def walk(n):
    yield n
    for c in n.get('children', []): yield from walk(c)
ids = [n['id'] for n in walk(json.load(open('$A11Y'))) if n['id'].startswith('message:')]
print(ids[0].split(':', 1)[1] if len(ids) == 1 else '')")
[ -n "$message" ] || fail "the message is not listed"
# Its row sits at the top of the short conversation, under the day label.
read -r hx hy < <(node_json conversation-heading | python3 -c '
import json, sys
l, t, r, b = json.load(sys.stdin)["rect"]
print(int((l + r) / 2), int(b + 36 + 24))')
xdotool mousemove --window "$window" "$hx" "$hy" click 3
sleep 0.3
click_node "$window" context-menu:item:4 # Pin / unpin
click_node "$window" chat.pin-list
wait_node "chat.pinned:$message"
click_node "$window" "chat.pinned:$message"
wait_node "chat.pinned:$message" gone
node_json "message:$message" | grep -q '"selected"' || fail "the pinned message was not revealed"

# The people panel: the header button closes it and brings it back.
wait_node chat.toggle-details
click_node "$window" chat.toggle-people
wait_node chat.toggle-details gone
click_node "$window" chat.toggle-people
wait_node chat.toggle-details

# A picture dropped from a file manager is posted into the open conversation.
read -r wx wy < <(node_json conversation-heading | python3 -c '
import json, sys
l, t, r, b = json.load(sys.stdin)["rect"]
print(int((l + r) / 2), int(b + 200))')
uri=$(python3 -c "import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())" "$PICTURES/dropped shot.png")
"$DROP_FILE" "$window" "$wx" "$wy" "$uri"
for _ in $(seq 1 50); do
    [ -f "$XDG_DATA_HOME/zozi/blobs/${key:0:2}/$key" ] && break
    sleep 0.1
done
for _ in $(seq 1 30); do
    [ "$(node_label sharing-notice)" = "Attachment shared" ] && break
    sleep 0.1
done
[ "$(node_label sharing-notice)" = "Attachment shared" ] || fail "no notice that the dropped file was shared"

# Ids of the messages whose node ids start with a prefix, from the dumped tree.
nodes_after() {
    python3 -c "
import json, sys
def walk(n):
    yield n
    for c in n.get('children', []): yield from walk(c)
print(' '.join(n['id'][len(sys.argv[1]):] for n in walk(json.load(open('$A11Y'))) if n['id'].startswith(sys.argv[1])))" "$1"
}

# The picture opens in the viewer, which saves it under Downloads.
picture=$(nodes_after chat.view-image:)
[ -n "$picture" ] || fail "the dropped picture has no viewer button"
click_node "$window" "chat.view-image:$picture"
wait_node "chat.save-attachment:$picture" # the viewer's own button
click_node "$window" "chat.save-attachment:$picture"
for _ in $(seq 1 50); do [ -f "$HOME/Downloads/dropped shot.png" ] && break; sleep 0.1; done
cmp -s "$HOME/Downloads/dropped shot.png" "$PICTURES/dropped shot.png" || fail "the saved picture differs"
xdotool key Escape
wait_node "chat.save-attachment:$picture" gone

# A dropped text file is a file card whose "Open" hands it to the default application.
"$DROP_FILE" "$window" "$wx" "$wy" "$(python3 -c "import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())" "$PICTURES/meeting notes.txt")"
for _ in $(seq 1 50); do [ -n "$(nodes_after chat.open-attachment:)" ] && break; sleep 0.1; done
notes=$(nodes_after chat.open-attachment:)
[ -n "$notes" ] || fail "the dropped text file has no Open button"
click_node "$window" "chat.open-attachment:$notes"
for _ in $(seq 1 100); do [ -n "$(ls "$HOME/handled")" ] && break; sleep 0.1; done
record=$HOME/handled/$(ls "$HOME/handled" | head -n 1)
[ -f "$record" ] || fail "the default application was never started"
opened=$(head -n 1 "$record")
notes_key=$(sha256sum "$PICTURES/meeting notes.txt" | cut -d' ' -f1)
[ "$opened" = "$XDG_CACHE_HOME/orvo-chat/opened/$notes_key/meeting notes.txt" ] || fail "the application was handed $opened"
[ "$(tail -n +2 "$record")" = "the minutes, line one" ] || fail "the application read: $(tail -n +2 "$record")"

"$CLOSE_WINDOW" "$window"
expect_exit 0
node "$(dirname "$0")/check_workspace_life.mjs" "$DATA/workspace.automerge" "$message" "$key"
