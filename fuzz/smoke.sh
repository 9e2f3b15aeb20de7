#!/bin/sh
# CI: runs every fuzz target of the engine and the wire formats for SECONDS
# (default 60) from its seeds alone, in a fresh corpus; any crash, leak or
# sanitizer report fails. draw_document is left to fuzz/run.sh: it needs the
# whole application built with clang.
set -e
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
targets="load_document apply_changes image_size sync_message frame_reader media_packet ticket callstream"
"$root/fuzz/build.sh" $(for t in $targets; do echo "fuzz_$t"; done)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in $targets; do
    echo "fuzz/smoke: $target for ${seconds}s"
    mkdir -p "$work/$target"
    "$root/build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/$target-" "$work/$target" "$("$root/fuzz/seeds.sh" "$target")" \
        >"$work/$target.log" 2>&1 || { tail -60 "$work/$target.log"; echo "fuzz/smoke: $target failed"; exit 1; }
    grep -E '^stat::number_of_executed_units' "$work/$target.log" || true
done
