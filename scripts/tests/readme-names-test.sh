#!/usr/bin/env bash
# The README check on a planted tree: a README naming a file, a folder, a
# class and a member that exist passes; one naming a missing file, a missing
# class or a member its class does not declare fails.
set -euo pipefail
check=$(cd "$(dirname "$0")/.." && pwd)/check-readme-names.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/room/part" "$work/build"
cat > "$work/room/part/Thing.h" <<'CODE'
class Thing {
public:
    void Go();
};
CODE
good='Units: `part/Thing.h`, `room/part/`, `Thing.h`, `part/Thing`, `Thing`, `Thing::Go()`.
Not checked: `-DOPTION=ON`, `bash scripts/run.sh`, `SQL:name:KEY`, `build/testdb`, `QUENVAR_JOBS`, `quenvar_room`.

    `NotChecked.h` in an indented code block'

expect() { # expected-exit description readme-text
  printf '%s\n' "$3" > "$work/room/README.md"
  python3 "$check" "$work" >"$work/out" 2>&1 && got=0 || got=1
  if [ "$got" != "$1" ]; then
    cat "$work/out"
    echo "FAIL: $2 (exit $got, expected $1)"
    exit 1
  fi
  echo "ok: $2"
}

expect 0 "names that exist" "$good"
expect 1 "a missing file" "$good
\`part/Gone.h\`"
expect 1 "a missing folder" "$good
\`gone/\`"
expect 1 "a missing class" "$good
\`GoneThing\`"
expect 1 "a member its class does not declare" "$good
\`Thing::Links()\`"
expect 1 "a missing function" "$good
\`Vanish()\`"
