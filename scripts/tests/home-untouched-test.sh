#!/usr/bin/env bash
# Test programs keep out of the user's home: each program given runs with
# HOME set to a fresh, empty folder (and no XDG folders of the caller), and
# afterwards that folder is still empty. The storage bucket's stand-in
# installs its node modules afresh, into a folder outside the home, so that
# npm runs as on a fresh clone.
# Usage: home-untouched-test.sh <test program> [--gtest_filter=...] ...
# (an option after a program is that program's).
set -euo pipefail
home=$(mktemp -d)
modules=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$home" "$modules" "$log"' EXIT

run() { # program [its options...]
  local name
  name=$(basename "$1")
  if ! env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
    QUENVAR_STORAGE_MODULES_DIR="$modules" "$@" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "FAIL: $name failed with HOME=$home"
    exit 1
  fi
  left=$(cd "$home" && find . -mindepth 1 | sort)
  if [ -n "$left" ]; then
    echo "FAIL: $name wrote into the home folder:"
    printf '%s\n' "$left" | sed -n 1,20p
    exit 1
  fi
  echo "ok: $name"
}

command=()
for argument in "$@"; do
  if [[ $argument != --* && ${#command[@]} -gt 0 ]]; then
    run "${command[@]}"
    command=()
  fi
  command+=("$argument")
done
[ ${#command[@]} -eq 0 ] || run "${command[@]}"
