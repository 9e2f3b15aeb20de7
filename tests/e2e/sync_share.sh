#!/usr/bin/env bash
# Two windows and a JavaScript client share one workspace through the real
# automerge-repo sync server: messages go every way, the example agent's work
# reaches both windows, a third window joins through its invite-link field, a
# message written while the server is down arrives after it returns, and
# garbage sent to the server by another client disturbs no one.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sync_lib.sh"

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
# Both have written here now, and each hears the other's presence.
wait_label "$alice_A11Y" people-online "2 people online"
wait_label "$bob_A11Y" people-online "2 people online"
node "$here/sync_client.mjs" "ws://127.0.0.1:$PORT" "$url" post "hello from javascript"
wait_label "$alice_A11Y" message: "hello from javascript"
wait_label "$bob_A11Y" message: "hello from javascript"

# The example agent works beside the windows; its steps land in both.
node "$here/../../examples/agent.mjs" "ws://127.0.0.1:$PORT" "$url" >"$work/agent.log" 2>&1 &
agent=$!
wait_label "$alice_A11Y" message: "Summarising today"
wait_label "$bob_A11Y" message: "Summarising today"
# While it works the agent is present too.
wait_label "$alice_A11Y" people-online "3 collaborators online"
wait "$agent" || { cat "$work/agent.log"; fail "the agent failed"; }

# Carol joins from her window with the invite link; what she wrote alone is set aside.
start_window carol
wait_label "$carol_A11Y" sync-status Synced
say "$carol_WIN" "$carol_A11Y" "carol alone"
wait_label "$carol_A11Y" message: "carol alone"
join_link() {
    A11Y=$carol_A11Y
    bring_forward "$carol_WIN"
    click_node "$carol_WIN" chat.current-context 3
    click_node "$carol_WIN" context-menu:item:3 # Join a workspace…
    xdotool type --delay 5 "$1"
    xdotool key Return
}
join_link "automerge:not-a-link"
wait_label "$carol_A11Y" sharing-notice "That is not a Chat invite link"
join_link "$url"
wait_label "$carol_A11Y" message: "hello from bob"
carol_WIN=$(APP_PID=$carol_PID wait_for_window)
ls "$work/carol"/workspace.automerge.replaced-* >/dev/null 2>&1 || fail "carol's own workspace was not set aside"
say "$carol_WIN" "$carol_A11Y" "carol joined"
wait_label "$alice_A11Y" message: "carol joined"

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

# A window that closes says so: the others stop counting it at once.
close_windows carol
wait_label "$alice_A11Y" people-online "2 "
close_windows alice bob
node "$here/check_agent_work.mjs" "$work/bob/workspace.automerge"
echo ok
