#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, Release, ccache when present).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENVAR_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} >/dev/null
cmake --build "$build" --parallel "${QUENVAR_JOBS:-$(nproc)}"
