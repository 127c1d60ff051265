#!/usr/bin/env bash
# Test programs keep out of the user's home: each program given runs whole
# with HOME set to a fresh folder (and no XDG folders of the caller), and
# afterwards nothing exists under that folder's .config or .local.
# Usage: home-untouched-test.sh <test program>...
set -euo pipefail
home=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$home" "$log"' EXIT
for program in "$@"; do
  if ! env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$program" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "FAIL: $(basename "$program") failed with HOME=$home"
    exit 1
  fi
  left=$(cd "$home" && find .config .local -mindepth 1 2>/dev/null || true)
  if [ -n "$left" ]; then
    echo "FAIL: $(basename "$program") wrote into the home folder:"
    echo "$left"
    exit 1
  fi
  echo "ok: $(basename "$program")"
done
