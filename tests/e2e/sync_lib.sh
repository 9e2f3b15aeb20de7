# Shared by the scripts that run windows against the real automerge-repo sync
# server (tests/interop's packages); sourced after lib.sh.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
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
# Arguments are extra VAR=value settings; with IN_DBUS_SESSION=1 the window
# gets a D-Bus session bus of its own, configured by DBUS_CONFIG when set.
start_window() {
    local name=$1; shift
    local launcher=()
    [ "${IN_DBUS_SESSION:-}" = 1 ] && launcher=(dbus-run-session ${DBUS_CONFIG:+"--config-file=$DBUS_CONFIG"} --)
    mkdir -p "$work/$name"
    # Each window is its own person: its own identity under its own data home.
    "${launcher[@]}" env XDG_DATA_HOME="$work/$name/xdg" ORVO_CHAT_DATA="$work/$name" ORVO_UI_A11Y_DUMP="$work/$name.json" \
        ORVO_CHAT_SYNC_URL="ws://127.0.0.1:$PORT" "$@" "$APP" >"$work/$name.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    # NAME_PID exits with the app's status; the window belongs to the app
    # itself, which in a D-Bus session is a child of the session's launcher.
    printf -v "${name}_PID" %s "$pid"
    if [ ${#launcher[@]} -gt 0 ]; then
        local child=""
        for _ in $(seq 1 100); do
            child=$(pgrep -P "$pid" -x orvo-chat || true)
            [ -n "$child" ] && break
            sleep 0.1
        done
        [ -n "$child" ] || fail "$name did not start in its D-Bus session"
        pid=$child
        pids+=("$pid")
    fi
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

# Puts a window on top with the keyboard focus. Without a window manager the
# windows overlap and a click lands on the one on top, whatever it was aimed at.
bring_forward() {
    xdotool windowraise "$1"
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

# Clicks the node ID in each named window (as NAME_WIN, NAME_A11Y).
click_in() {
    local id=$1 name win a11y
    shift
    for name in "$@"; do
        win=${name}_WIN a11y=${name}_A11Y
        A11Y=${!a11y}
        bring_forward "${!win}"
        click_node "${!win}" "$id"
    done
}

# Types TEXT into the main composer of a window and sends it.
say() {
    local window=$1 file=$2 text=$3
    A11Y=$file
    bring_forward "$window"
    click_node "$window" chat.composer
    xdotool type --delay 15 "$text"
    xdotool key Return
}

# Closes each named window (as NAME_WIN, NAME_PID) and checks its app exits cleanly.
close_windows() {
    local name win pid
    for name in "$@"; do
        win=${name}_WIN pid=${name}_PID
        "$CLOSE_WINDOW" "${!win}"
        APP_PID=${!pid}
        expect_exit 0
    done
}
