#!/usr/bin/env bash
# Drafts stay on this device. A shared document an earlier version wrote still
# holds a draft: the first start moves it into "private.automerge" and deletes
# it from the shared document. Text typed in the window joins it there, never
# in "workspace.automerge"; a restart reopens the same channel with the draft,
# and Enter sends it.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
here=$(dirname "$0")

SEED_DOCUMENT=$(mktemp -d)/workspace.automerge
node "$here/private_drafts.mjs" old "$SEED_DOCUMENT"
export SEED_DOCUMENT

start_driven_app
click_node "$window" chat.composer
xdotool key End
xdotool type --delay 20 " and typed now"
sleep 0.5
"$CLOSE_WINDOW" "$window"
expect_exit 0
node "$here/private_drafts.mjs" typed "$DATA"

unset SEED_DOCUMENT
KEEP_DATA=$DATA start_driven_app
node_center chat.composer >/dev/null
xdotool key Return
sleep 0.5
"$CLOSE_WINDOW" "$window"
expect_exit 0
node "$here/private_drafts.mjs" sent "$DATA"
