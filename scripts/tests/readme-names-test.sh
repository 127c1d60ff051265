#!/usr/bin/env bash
# The README check on a planted tree: a README naming a file, a folder, a
# class and a member that exist passes; one naming a missing file, a missing
# class or a member its class does not declare fails. The top README's layer
# chain passes when it lists the layering table's layers in their order and
# fails when it lacks one, names one the table does not have, or differs in
# order.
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

# The layer chain against a planted layering table (a number orders the
# layers; rows of kind "-" are no layers).
mkdir -p "$work/scripts" "$work/top" "$work/extra"
cat > "$work/scripts/check-layering.sh" <<'CODE'
layers='
room                 1
room/part            0.5
# a comment
top                  2   widgets
tests                -   any
'
CODE
printf '%s\n' "$good" > "$work/room/README.md"
expect_chain() { # expected-exit description chain
  printf 'Rooms, bottom first: %s.\n' "$3" > "$work/README.md"
  expect "$1" "$2" "$good"
}
expect_chain 0 "the chain of the layering table" '`room/part/` → `room/` → `top/`'
expect_chain 1 "a chain lacking a layer" '`room/part/` → `top/`'
expect_chain 1 "a chain naming a layer the table lacks" '`room/part/` → `room/` → `extra/` → `top/`'
expect_chain 1 "a chain out of order" '`room/` → `room/part/` → `top/`'
printf 'No chain here.\n' > "$work/README.md"
expect 1 "a top README without a chain" "$good"
