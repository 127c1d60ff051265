#!/usr/bin/env bash
# The program's command line, on the built binary: "--help" (and its other
# spellings) prints the usage and ends with 0, an unknown switch says so and
# ends with 2; neither starts the program nor writes a setting.
# Usage: command-line-test.sh <quenvar binary>
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home" "$home.out" "$home.err"' EXIT
run() { # expected-exit stdout-pattern stderr-pattern arguments...
  local expected=$1 out_pattern=$2 err_pattern=$3 got=0
  shift 3
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
    timeout 30 "$program" "$@" >"$home.out" 2>"$home.err" || got=$?
  if [ "$got" != "$expected" ] || { [ -n "$out_pattern" ] && ! grep -q -- "$out_pattern" "$home.out"; } ||
    { [ -n "$err_pattern" ] && ! grep -q -- "$err_pattern" "$home.err"; }; then
    echo "FAIL: quenvar $* (exit $got, expected $expected)"
    cat "$home.out" "$home.err"
    exit 1
  fi
  rm -f "$home.out" "$home.err"
  if [ -n "$(ls -A "$home")" ]; then
    echo "FAIL: quenvar $* wrote into the home folder:"
    find "$home" -mindepth 1
    exit 1
  fi
  echo "ok: quenvar $*"
}
run 0 '^Usage: quenvar' '' --help
run 0 '^Usage: quenvar' '' -h 'SQL:Spring School:XCGX6NA2'
run 0 '^Usage: quenvar' '' '/?'
run 2 '' 'unknown switch "--frobnicate"' --frobnicate
run 2 '' 'unknown switch "-x"' 'SQL:Spring School:XCGX6NA2' -x
