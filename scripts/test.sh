#!/usr/bin/env bash
# The test command: checks that no include points up the layers, installs
# what is needed, checks that every C++ file is formatted as .clang-format
# says, builds from the source tree (with a target that compiles every
# public header alone),
# runs each benchmark once, briefly (figures are for people, not asserted),
# then every test (the "db" ones inside a private MariaDB server that CTest
# starts and stops).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENVAR_BUILD_DIR:-$root/build}
bash "$root/scripts/check-layering.sh"
bash "$root/scripts/install-deps.sh"
# A packager's configuration (no tests) must configure too: configure only.
cmake -S "$root" -B "$build/notests-check" -G Ninja -DQUENVAR_BUILD_TESTS=OFF >/dev/null
git -C "$root" ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.hxx' '*.inl' |
  (cd "$root" && xargs -0 -r clang-format --dry-run -Werror)
bash "$root/scripts/build.sh"
bash "$root/scripts/build.sh" quenvar_header_check
export QT_QPA_PLATFORM=offscreen
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.01 >/dev/null
done
ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)"
