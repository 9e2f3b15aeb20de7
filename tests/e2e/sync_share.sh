#!/usr/bin/env bash
# Two windows and a JavaScript client share one workspace through the real
# automerge-repo sync server: messages go every way, the example agent's work
# reaches both windows, a message written while
# the server is down arrives after it returns, and garbage sent to the server
# by another client disturbs no one.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
interop="$here/../interop"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# Starts the sync server on PORT (0: any free port); sets SERVER_PID and PORT.
start_server() {
    local log="$work/server.log"
    node "$interop/sync_server.mjs" "$work/store" "$1" >"$log" 2>&1 &
    SERVER_PID=$!
    pids+=("$SERVER_PID")
    for _ in $(seq 1 100); do
        PORT=$(sed -n 's/^listening \([0-9]*\)$/\1/p' "$log")
        [ -n "$PORT" ] && return 0
        sleep 0.1
    done
    cat "$log"; fail "the sync server did not start"
}

# Starts a window on data directory $work/NAME; sets NAME_PID, NAME_A11Y and NAME_WIN.
start_window() {
    local name=$1; shift
    mkdir -p "$work/$name"
    # Each window is its own person: its own identity under its own data home.
    env XDG_DATA_HOME="$work/$name/xdg" ORVO_CHAT_DATA="$work/$name" ORVO_UI_A11Y_DUMP="$work/$name.json" ORVO_CHAT_SYNC_URL="ws://127.0.0.1:$PORT" \
        "$@" "$APP" >"$work/$name.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    printf -v "${name}_PID" %s "$pid"
    printf -v "${name}_A11Y" %s "$work/$name.json"
    APP_PID=$pid
    printf -v "${name}_WIN" %s "$(wait_for_window)"
}

# Waits until a node of the tree in FILE has id ID and a label containing TEXT.
wait_label() {
    local file=$1 id=$2 text=$3
    for _ in $(seq 1 200); do
        python3 - "$file" "$id" "$text" <<'PY' 2>/dev/null && return 0
import json, sys
def walk(n):
    yield n
    for c in n.get("children", []): yield from walk(c)
sys.exit(0 if any(n.get("id", "").startswith(sys.argv[2]) and sys.argv[3] in n.get("label", "")
                  for n in walk(json.load(open(sys.argv[1])))) else 1)
PY
        sleep 0.1
    done
    fail "no node $id labelled '$text' in $file"
}

# Types TEXT into the main composer of a window and sends it.
say() {
    local window=$1 file=$2 text=$3
    A11Y=$file
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    click_node "$window" chat.composer
    xdotool type --delay 15 "$text"
    xdotool key Return
}

start_server 0
start_window alice
wait_label "$alice_A11Y" sync-status Synced
url=$(head -n 1 "$work/alice/document-url")
[[ $url == automerge:* ]] || fail "document-url holds '$url'"

start_window bob ORVO_CHAT_DOCUMENT="$url"
wait_label "$bob_A11Y" sync-status Synced
wait_label "$bob_A11Y" chat.channel:c_general general

say "$alice_WIN" "$alice_A11Y" "hello from alice"
wait_label "$bob_A11Y" message: "hello from alice"
node "$here/sync_client.mjs" "ws://127.0.0.1:$PORT" "$url" wait "hello from alice"

say "$bob_WIN" "$bob_A11Y" "hello from bob"
wait_label "$alice_A11Y" message: "hello from bob"
node "$here/sync_client.mjs" "ws://127.0.0.1:$PORT" "$url" post "hello from javascript"
wait_label "$alice_A11Y" message: "hello from javascript"
wait_label "$bob_A11Y" message: "hello from javascript"

# The example agent works beside the windows; its steps land in both.
node "$here/../../examples/agent.mjs" "ws://127.0.0.1:$PORT" "$url" >"$work/agent.log" 2>&1 || { cat "$work/agent.log"; fail "the agent failed"; }
wait_label "$alice_A11Y" message: "Summarising today"
wait_label "$bob_A11Y" message: "Summarising today"

node "$here/sync_client.mjs" "ws://127.0.0.1:$PORT" garbage
say "$alice_WIN" "$alice_A11Y" "after the garbage"
wait_label "$bob_A11Y" message: "after the garbage"

# The server goes away; what alice writes meanwhile waits in her file.
kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true
wait_label "$alice_A11Y" sync-status "Offline"
say "$alice_WIN" "$alice_A11Y" "written offline"
wait_label "$alice_A11Y" message: "written offline"
start_server "$PORT"
wait_label "$bob_A11Y" message: "written offline"
wait_label "$alice_A11Y" sync-status Synced

for name in alice bob; do
    win=${name}_WIN pid=${name}_PID
    "$CLOSE_WINDOW" "${!win}"
    APP_PID=${!pid}
    expect_exit 0
done
node "$here/check_agent_work.mjs" "$work/bob/workspace.automerge"
echo ok
