#!/bin/sh
# Builds the fuzz targets with clang (everything instrumented) in build-fuzz
# and runs one for a while.
#   fuzz/run.sh TARGET [SECONDS] [extra libFuzzer flags]
# TARGET is a source file's name in fuzz/ without .cpp. Seeds come from the
# Automerge npm package (tests/interop/make_seeds.mjs); the corpus grows in
# build-fuzz/corpus/TARGET, crashes land in build-fuzz/artifacts/.
set -e
target=${1:?usage: fuzz/run.sh TARGET [SECONDS]}
seconds=${2:-60}
[ $# -ge 2 ] && shift 2 || shift $#
root=$(cd "$(dirname "$0")/.." && pwd)
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
build="$root/build-fuzz"
corpus=${FUZZ_CORPUS:-$build/corpus/$target}

"$root/fuzz/build.sh" "fuzz_$target"
seed_dir=$("$root/fuzz/seeds.sh" "$target")
mkdir -p "$corpus" "$build/artifacts"
exec "$build/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$@" "$corpus" "$seed_dir"
