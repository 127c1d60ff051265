#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, Release, ccache when present).
# Arguments name the targets to build (all when none is given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENVAR_BUILD_DIR:-$root/build}
options=()
# QUENVAR_WERROR=ON (as CI sets it) makes warnings errors; the setting
# stays with the build folder until given again.
[ -z "${QUENVAR_WERROR:-}" ] || options+=(-DQUENVAR_WERROR="$QUENVAR_WERROR")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} "${options[@]}" >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build "$build" --parallel "${QUENVAR_JOBS:-$(nproc)}" "${targets[@]}"
