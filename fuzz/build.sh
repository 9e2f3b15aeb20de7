#!/bin/sh
# Configures the clang build of the fuzz targets (build-fuzz) and builds the
# targets named, or all of them. The function sanitizer is left out: clang 14
# cannot emit its checks in the split parts of a coroutine.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
if [ $# -eq 0 ]; then
    set -- $(for f in "$root"/fuzz/*.cpp; do n=${f##*/}; echo "fuzz_${n%.cpp}"; done)
fi
for t in "$@"; do set -- "$@" --target "$t"; shift; done
cmake --build "$build" -j"${JOBS:-2}" "$@"
