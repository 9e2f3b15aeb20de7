#!/usr/bin/env bash
# Sharing through the real automerge-repo sync server on loopback, in one run:
# - first sync of the 100,000-message workspace to a fresh app and to a fresh
#   JavaScript automerge-repo client (three runs each);
# - one message from Enter in one window to visible in another, median and p99
#   over 100 messages.
# Needs a display: xvfb-run -a bench/sync/run.sh [all|first-sync|latency]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/e2e/lib.sh"
part=${1:-all}
build=${BUILD:-$root/build}
app=$build/bin/orvo-chat
here=$root/bench/sync
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# The workspace goes straight into the server's storage: a client pushing
# 100,000 changes through it would measure the upload, not the first sync.
if [ "$part" != latency ]; then
    "$build/bin/write_chat_document" "$work/chat.automerge" 100000
    echo "workspace: 100,000 messages, $(stat -c %s "$work/chat.automerge") bytes"
    node --max-old-space-size=8192 "$here/seed.mjs" "$work/store" "$work/chat.automerge" >"$work/seed.out"
    url=$(sed -n 1p "$work/seed.out")
    heads=$(sed -n 2p "$work/seed.out")
fi

node --max-old-space-size=8192 "$root/tests/interop/sync_server.mjs" "$work/store" 0 >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    port=$(sed -n 's/^listening \([0-9]*\)$/\1/p' "$work/server.log"); [ -n "$port" ] && break; sleep 0.1
done
server=ws://127.0.0.1:$port

# Starts a window of its own person on data directory $work/NAME; sets WIN_PID.
start_window() {
    local name=$1; shift
    rm -rf "${work:?}/$name" "$work/$name.json"; mkdir -p "$work/$name/xdg"
    env XDG_DATA_HOME="$work/$name/xdg" ORVO_CHAT_DATA="$work/$name" ORVO_UI_A11Y_DUMP="$work/$name.json" \
        ORVO_CHAT_SYNC_URL="$server" "$@" "$app" >"$work/$name.log" 2>&1 &
    WIN_PID=$!
    pids+=("$WIN_PID")
}

if [ "$part" != latency ]; then
    # The first fetch makes the server load the document from its storage.
    echo "server warm-up, JavaScript client: $(node --max-old-space-size=8192 "$here/js_initial_sync.mjs" "$server" "$url" "$heads") ms"
    for run in 1 2 3; do
        echo "first sync, JavaScript client, run $run: $(node --max-old-space-size=8192 "$here/js_initial_sync.mjs" "$server" "$url" "$heads") ms"
    done

    for run in 1 2 3; do
        start=$(python3 -c 'import time; print(time.monotonic_ns())')
        start_window fresh ORVO_CHAT_DOCUMENT="$url"
        echo "first sync, the app (exec to Synced), run $run: $(python3 "$here/measure.py" first-sync "$work/fresh.json" "$start") ms"
        kill "$WIN_PID"; wait "$WIN_PID" 2>/dev/null || true
    done
fi
[ "$part" = first-sync ] && exit 0

start_window alice
APP_PID=$WIN_PID
python3 "$here/measure.py" first-sync "$work/alice.json" 0 >/dev/null
start_window bob ORVO_CHAT_DOCUMENT="$(head -n 1 "$work/alice/document-url")"
python3 "$here/measure.py" first-sync "$work/bob.json" 0 >/dev/null
win=$(wait_for_window)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
A11Y=$work/alice.json
click_node "$win" chat.composer
echo "Enter to visible in the other window: $(python3 "$here/measure.py" latency "$win" "$work/bob.json" 100)"
