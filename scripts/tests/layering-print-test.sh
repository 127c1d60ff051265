#!/usr/bin/env bash
# The layering check on a planted tree: print/ may include pages/, never
# orders/; pages/ never includes print/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

plant() { # file include
  mkdir -p "$work/$(dirname "$1")"
  printf '#include "%s"\n' "$2" > "$work/$1"
}
check() { # expected-exit description
  (cd "$work" && git add -A >/dev/null && bash scripts/check-layering.sh >/dev/null 2>&1) && got=0 || got=1
  if [ "$got" != "$1" ]; then
    echo "FAIL: $2 (exit $got, expected $1)"
    exit 1
  fi
  echo "ok: $2"
}

mkdir -p "$work/scripts"
cp "$root/scripts/check-layering.sh" "$work/scripts/"
git -C "$work" init -q

plant print/Driver.cpp "pages/Page.h"
plant orders/Engine.cpp "print/PrintEngine.h"
check 0 "print/ includes pages/, orders/ includes print/"

plant print/Bad.cpp "orders/engine/Quenvar.h"
check 1 "print/ including orders/ fails"
rm "$work/print/Bad.cpp"

plant pages/Bad.cpp "print/backends/PrintTo.h"
check 1 "pages/ including print/ fails"
rm "$work/pages/Bad.cpp"

plant print/Bad.cpp "delivery/Delivery.h"
check 1 "print/ including delivery/ fails"
