#!/bin/sh
# Prints the seed directory of a fuzz target, writing the seeds first when
# missing. Targets without seeds get an empty directory.
set -e
target=${1:?usage: fuzz/seeds.sh TARGET}
root=$(cd "$(dirname "$0")/.." && pwd)
seeds="$root/build-fuzz/seeds"
if [ ! -d "$seeds/draw_document" ]; then
    node "$root/tests/interop/make_seeds.mjs" "$seeds/docs" "$seeds/changes" "$seeds/sync_message" "$seeds/draw_document" >&2
fi
case "$target" in
load_document) echo "$seeds/docs" ;;
apply_changes) echo "$seeds/changes" ;;
sync_message | draw_document) echo "$seeds/$target" ;;
*)  # seeds kept in the repository, else none
    if [ -d "$root/fuzz/seeds/$target" ]; then echo "$root/fuzz/seeds/$target"
    else mkdir -p "$seeds/$target"; echo "$seeds/$target"; fi ;;
esac
