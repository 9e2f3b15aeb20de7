#!/bin/sh
# CI: runs every fuzz target for SECONDS (default 60) from its seeds alone,
# in a fresh corpus; any crash, leak or sanitizer report fails.
set -e
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/fuzz/build.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in "$root"/fuzz/*.cpp; do
    n=${f##*/}; target=${n%.cpp}
    echo "fuzz/smoke: $target for ${seconds}s"
    mkdir -p "$work/$target"
    "$root/build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/$target-" "$work/$target" "$("$root/fuzz/seeds.sh" "$target")" \
        >"$work/$target.log" 2>&1 || { tail -60 "$work/$target.log"; echo "fuzz/smoke: $target failed"; exit 1; }
    grep -E '^stat::number_of_executed_units' "$work/$target.log" || true
done
