#!/usr/bin/env bash
# A document another client wrote, with a 65,536-character word and an 8 MB
# text in one channel: the window opens it showing the first 4,000 characters
# and "Show more", expands the text, scrolls, resizes, and quits on SIGTERM
# and on close; the document on disk keeps every byte.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

SEED_DOCUMENT=$(mktemp -d)/workspace.automerge
node "$(dirname "$0")/make_long_messages.mjs" "$SEED_DOCUMENT"
export SEED_DOCUMENT
# Loading eight million characters' worth of operations takes the document engine a while.
export WAIT_TENTHS=1800

start_driven_app
node_center chat.show-more:m_huge >/dev/null
[ "$(node_label chat.show-more:m_huge)" = "Show more" ] || fail "the 8 MB text has no Show more"

# Expand the 8 MB text (up to what a send may carry), then scroll over it.
click_node "$window" chat.show-more:m_huge
for _ in $(seq 1 50); do
    [ "$(node_label chat.show-more:m_huge)" = "Show less" ] && break
    sleep 0.1
done
[ "$(node_label chat.show-more:m_huge)" = "Show less" ] || fail "the 8 MB text did not expand"
xdotool mousemove --window "$window" 700 400
for _ in $(seq 1 40); do xdotool click 4; done
for _ in $(seq 1 20); do xdotool click 5; done

# A narrower window lays everything out again.
xdotool windowsize --sync "$window" 900 640
for _ in $(seq 1 50); do
    python3 -c "import json,sys; r=json.load(open('$A11Y'))['rect']; sys.exit(0 if int(r[2]) == 900 else 1)" && break
    sleep 0.1
done
python3 -c "import json,sys; r=json.load(open('$A11Y'))['rect']; sys.exit(0 if int(r[2]) == 900 else 1)" \
    || fail "the window did not lay out at its new size"
kill -TERM "$APP_PID"
expect_exit 0

# Again, ended through the window's close button.
KEEP_DATA=$DATA start_driven_app
node_center chat.show-more:m_huge >/dev/null
"$CLOSE_WINDOW" "$window"
expect_exit 0
node "$(dirname "$0")/check_long_messages.mjs" "$DATA/workspace.automerge"
