#!/usr/bin/env bash
# The test command: checks that no include points up the layers, installs
# what is needed, checks that a configuration without tests configures and
# that every C++ file is formatted as .clang-format says, builds from the
# source tree (warnings as errors in CI), compiles the public headers alone
# (those a change can have broken: scripts/header-check.sh), runs each
# benchmark once on a small workload (its pairs must still agree; figures
# are for people, not asserted), then every test (the "db" ones inside a
# private MariaDB server that CTest starts and stops). Each phase says how
# long it took.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENVAR_BUILD_DIR:-$root/build}
started=$SECONDS
phase_start=$SECONDS
phase() { # name of the phase that just ended
  echo "== $1: $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

bash "$root/scripts/check-layering.sh"
bash "$root/scripts/install-deps.sh"
phase packages
# A packager's configuration (no tests) must configure too: configure only.
cmake -S "$root" -B "$build/notests-check" -G Ninja -DQUENVAR_BUILD_TESTS=OFF >/dev/null
git -C "$root" ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.hxx' '*.inl' |
  (cd "$root" && xargs -0 -r clang-format --dry-run -Werror)
phase "configure check and format"

bash "$root/scripts/build.sh" # warnings are errors with QUENVAR_WERROR=ON, as CI sets
phase build
bash "$root/scripts/header-check.sh" "$build" "${QUENVAR_JOBS:-$(nproc)}"
phase "header check"

export QT_QPA_PLATFORM=offscreen
export QUENVAR_BENCH_SMALL=${QUENVAR_BENCH_SMALL:-1}
log=$(mktemp)
# One private MariaDB server for every benchmark program (each makes its own
# databases afresh): a server start per program would cost minutes on two cores.
bench_db=$(mktemp -d)
trap 'bash "$root/scripts/test-mariadb.sh" stop "$bench_db" >/dev/null 2>&1; rm -rf "$log" "$bench_db"' EXIT
bash "$root/scripts/test-mariadb.sh" start "$bench_db" >/dev/null
export QUENVAR_BENCH_MARIADB_PORT=$(cat "$bench_db/port")
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  # A pair whose sides disagree reports an error: that fails the run.
  if ! "$b" --benchmark_min_time=0.01 >"$log" 2>&1 || grep -q 'ERROR OCCURRED' "$log"; then
    cat "$log"
    echo "$(basename "$b") failed"
    exit 1
  fi
done
bash "$root/scripts/test-mariadb.sh" stop "$bench_db" >/dev/null
unset QUENVAR_BENCH_MARIADB_PORT
phase benchmarks

ctest --test-dir "$build" --output-on-failure --timeout 600 -j "${QUENVAR_TEST_JOBS:-$(nproc)}"
phase tests
echo "== all: $((SECONDS - started)) s"
