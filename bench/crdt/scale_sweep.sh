#!/usr/bin/env bash
# How loading, memory and the app's first frame grow with the workspace:
# chat documents of 10k, 30k, 100k and 300k messages (write_chat_document),
# each loaded and compacted by the engine (load_document) and loaded by the
# npm package (js_load.mjs), and opened by the app: exec to the first frame
# (the accessibility tree is written right after the first present) and its
# resident memory once the first frame is up and 3 s later. Medians of RUNS
# runs (default 3). Needs a display for the app: xvfb-run -a bench/crdt/scale_sweep.sh
# Usage: scale_sweep.sh [SIZES...]   (BUILD, RUNS, SKIP_APP=1, SKIP_JS=1)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
runs=${RUNS:-3}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 30000 100000 300000)
work=$(mktemp -d)
app_pid=
cleanup() { [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { python3 -c 'import json, sys; print(json.loads(sys.stdin.read())[sys.argv[1]])' "$1"; }

# Prints "first_frame_ms rss_first_mb rss_later_mb" for one start of the app on FILE.
open_app() {
    local file=$1 data=$work/data a11y=$work/a11y.json start now rss_first rss_later
    rm -rf "$data" "$a11y"; mkdir -p "$data/xdg"
    cp "$file" "$data/workspace.automerge"
    start=$(date +%s%N)
    XDG_DATA_HOME=$data/xdg ORVO_CHAT_DATA=$data ORVO_UI_A11Y_DUMP=$a11y "$build/bin/orvo-chat" >"$work/app.log" 2>&1 &
    app_pid=$!
    until [ -s "$a11y" ]; do
        kill -0 "$app_pid" 2>/dev/null || { echo "scale_sweep: the app exited; see its log:" >&2; cat "$work/app.log" >&2; exit 1; }
        sleep 0.005
    done
    now=$(date +%s%N)
    rss_first=$(awk '/^VmRSS/ { print $2 / 1024 }' "/proc/$app_pid/status")
    sleep 3
    rss_later=$(awk '/^VmRSS/ { print $2 / 1024 }' "/proc/$app_pid/status")
    kill -9 "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
    echo "$(( (now - start) / 1000000 )) $rss_first $rss_later"
}

printf '%-8s %-9s | %-10s %-10s %-10s %-10s %-10s %-5s | %-10s %-10s | %-9s %-9s %-9s\n' \
    messages file_kb load_cpu load_wall load_peak loaded_rss save_peak same js_load js_peak first_frame app_rss app_rss_3s
for n in "${sizes[@]}"; do
    file=$work/chat-$n.automerge
    "$build/bin/write_chat_document" "$file" "$n"
    : >"$work/ours"; : >"$work/js"; : >"$work/app"
    for _ in $(seq "$runs"); do
        "$build/bin/load_document" "$file" >>"$work/ours"
        [ -n "${SKIP_JS:-}" ] || node --max-old-space-size=8192 "$root/bench/crdt/js_load.mjs" "$file" >>"$work/js"
        [ -n "${SKIP_APP:-}" ] || open_app "$file" >>"$work/app"
    done
    ours() { while read -r line; do echo "$line" | field "$1"; done <"$work/ours" | median; }
    js() { [ -s "$work/js" ] && { while read -r line; do echo "$line" | field "$1"; done <"$work/js" | median; } || echo -; }
    app() { [ -s "$work/app" ] && awk -v c="$1" '{ print $c }' "$work/app" | median || echo -; }
    printf '%-8s %-9s | %-10s %-10s %-10s %-10s %-10s %-5s | %-10s %-10s | %-9s %-9s %-9s\n' \
        "$n" "$(( $(stat -c %s "$file") / 1024 ))" "$(ours load_cpu_ms)" "$(ours load_wall_ms)" "$(ours load_peak_mb)" \
        "$(ours loaded_rss_mb)" "$(ours save_peak_mb)" "$(head -n 1 "$work/ours" | field same_bytes)" \
        "$(js load_cpu_ms)" "$(js load_peak_mb)" "$(app 1)" "$(app 2)" "$(app 3)"
done
