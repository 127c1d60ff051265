#!/usr/bin/env bash
# The test command: checks that no include points up the layers, installs
# what is needed, checks that a configuration without tests configures and
# that every C++ file is formatted as .clang-format says, builds from the
# source tree (warnings as errors in CI), runs each benchmark once on a
# small workload (its pairs must still agree; figures are for people, not
# asserted), then every test (the "db" ones inside a private MariaDB server
# that CTest starts and stops), while it compiles the public headers alone
# beside them (those a change can have broken: scripts/header-check.sh).
# Each phase says how long it took.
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

# The header check only compiles. It runs beside the benchmarks and the tests
# at the lowest priority, on the cores they leave idle (a benchmark program
# uses one core; many tests wait for a server or a timer), so that neither
# waits for it; what is left of it after the tests is the run's last phase.
# In a process group of its own, so that a failed run stops its compilers.
# A new session is also a scheduling group of its own where the kernel groups
# by session (autogroup): the group's nice value is set too, or the compilers
# would take half the cores from the tests.
log=$(mktemp)
header_log=$(mktemp)
bench_db=$(mktemp -d)
setsid nice -n 19 bash -c 'echo 19 2>/dev/null >/proc/self/autogroup || true
  start=$SECONDS; status=0; bash "$1" "$2" "$3" >"$4" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >>"$4.status"' header-check \
  "$root/scripts/header-check.sh" "$build" "${QUENVAR_JOBS:-$(nproc)}" "$header_log" &
header_pid=$!
trap 'kill -- "-$header_pid" 2>/dev/null || true
  bash "$root/scripts/test-mariadb.sh" stop "$bench_db" >/dev/null 2>&1
  rm -rf "$log" "$bench_db" "$header_log" "$header_log.status"' EXIT

export QT_QPA_PLATFORM=offscreen
export QUENVAR_BENCH_SMALL=${QUENVAR_BENCH_SMALL:-1}
# One private MariaDB server for every benchmark program (each makes its own
# databases afresh): a server start per program would cost minutes on two cores.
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

tests_status=0
ctest --test-dir "$build" --output-on-failure --timeout 600 -j "${QUENVAR_TEST_JOBS:-$(nproc)}" || tests_status=$?
phase tests

wait "$header_pid" || true
cat "$header_log"
header_status=1 header_seconds=?
[ ! -s "$header_log.status" ] || read -r header_status header_seconds <"$header_log.status"
phase "header check, what was left after the tests ($header_seconds s in all)"
[ "$tests_status" -eq 0 ] || exit "$tests_status"
[ "$header_status" -eq 0 ] || { echo "The header check failed"; exit 1; }
echo "== all: $((SECONDS - started)) s"
