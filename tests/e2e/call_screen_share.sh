#!/usr/bin/env bash
# Screen sharing between two windows, each in its own D-Bus session. Alice's
# session bus starts a test ScreenCast portal on demand, which grants a node of
# a private PipeWire daemon fed by a moving test pattern. Alice was sharing her
# screen in "Lounge" when her window closed: the next start restores the call,
# asks the portal again, captures the node through the real pipewiresrc
# pipeline and sends it; Bob decodes her screen. Then the desktop ends the
# share (as its own "Stop sharing" does) and Alice's app stops sharing.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sync_lib.sh"
export GST_PLUGIN_FEATURE_RANK=audiotestsrc:MAX,fakeaudiosink:MAX,videotestsrc:MAX
IN_DBUS_SESSION=1
python=/usr/bin/python3 # Debian's, with GObject introspection

wait_logged() {
    local log=$1 pattern=$2 what=$3
    for _ in $(seq 1 300); do
        grep -q "$pattern" "$log" && return 0
        sleep 0.1
    done
    cat "$log" >&2; fail "$what in $log"
}

# A private PipeWire daemon and a test pattern as its only video source.
pw="$work/pipewire"
mkdir -m 700 "$pw"
XDG_RUNTIME_DIR="$pw" pipewire -c "$here/pipewire_test.conf" >"$work/pipewire.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -S "$pw/pipewire-0" ] && break; sleep 0.1; done
[ -S "$pw/pipewire-0" ] || fail "the PipeWire daemon did not start"
XDG_RUNTIME_DIR="$pw" "$python" "$here/screen_source.py" >"$work/screen_source.log" 2>&1 &
pids+=($!)
node=""
for _ in $(seq 1 50); do
    node=$(XDG_RUNTIME_DIR="$pw" timeout 5 pw-dump 2>/dev/null | "$python" -c '
import json, sys
print(next((o["id"] for o in json.load(sys.stdin) if o["type"].endswith("Node")
            and o["info"]["props"].get("node.name") == "test-screen"), ""))' || true)
    [ -n "$node" ] && break
    sleep 0.1
done
[ -n "$node" ] || fail "the test screen never appeared in PipeWire"

# Without a session manager nothing links a stream to its target: this stands
# in for one, linking the test screen to every input that shows up.
(
    export XDG_RUNTIME_DIR="$pw"
    while sleep 0.2; do
        for port in $(timeout 5 pw-link -i 2>/dev/null); do
            timeout 5 pw-link test-screen:out_0 "$port" 2>/dev/null || true # refused when linked already
        done
    done
) &
pids+=($!)

# Alice's session bus: the portal is started on the first call to it.
mkdir -p "$work/services"
cat >"$work/services/org.freedesktop.portal.Desktop.service" <<EOF
[D-BUS Service]
Name=org.freedesktop.portal.Desktop
Exec=$python $here/../support/screencast_portal.py --node $node --pipewire-socket $pw/pipewire-0 --log $work/portal.log
EOF
cat >"$work/portal-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF

start_server 0
DBUS_CONFIG="$work/portal-bus.conf" start_window alice
wait_label "$alice_A11Y" sync-status Synced
url=$(head -n 1 "$work/alice/document-url")
start_window bob ORVO_CHAT_DOCUMENT="$url"
wait_label "$bob_A11Y" sync-status Synced
click_in chat.voice-channel:c_lounge alice bob
wait_logged "$work/bob.log" "call: media from .* arrived" "no media arrived"
grep -q "call: screen from" "$work/bob.log" && fail "bob saw a screen before anyone shared one"

# Alice's window closes while she is in the call; she was sharing her screen.
close_windows alice
kept="$work/alice/call-continuation"
[ -s "$kept" ] || fail "no call continuation was kept"
"$python" - "$kept" <<'PY'
import json, sys
kept = json.load(open(sys.argv[1]))
call = json.loads(kept["continuation"])
call["media"]["screen_share"] = True
kept["continuation"] = json.dumps(call)
json.dump(kept, open(sys.argv[1], "w"))
PY

mv "$work/alice.log" "$work/alice-first.log"
DBUS_CONFIG="$work/portal-bus.conf" start_window alice
wait_logged "$work/alice.log" "call: sharing screen node $node" "alice never captured the screen"
wait_logged "$work/bob.log" "call: screen from .* decoded" "bob never decoded alice's screen"
grep -q '"method": "SelectSources"' "$work/portal.log" || fail "the portal was never asked for a screen"
grep -q '"persist_mode": 2' "$work/portal.log" || fail "the screen choice was not asked to be remembered"
[ -s "$work/alice/screen-capture-choice" ] || fail "the desktop's restore token was not kept"

portal_pid=$("$python" -c 'import json, sys; print(json.loads(open(sys.argv[1]).readline())["pid"])' "$work/portal.log")
kill -USR1 "$portal_pid"
wait_logged "$work/alice.log" "call: the desktop ended the screen share" "alice kept sharing after the desktop ended it"

close_windows alice bob
echo ok
