#!/usr/bin/env bash
# Which headers scripts/header-check.sh compiles, in a small repository of
# its own with stand-ins for cmake and ninja that only log: on a branch, the
# headers changed since it left main (every commit of it, not the last one
# alone); on main, a merge's changes against its first parent; a commit on
# main that is not a merge, every header.
set -euo pipefail
# A base named by the caller's environment (CI's, or "all" for a full check)
# would decide every case below: the cases name their own.
unset QUENVAR_HEADER_CHECK_BASE
here=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
expect() { # expect DESCRIPTION PATTERN: the last run's log matches PATTERN
  if grep -qE "$2" "$dir/log"; then echo "ok: $1"; else
    echo "FAILED: $1"; cat "$dir/log"; failures=$((failures + 1)); fi
}
mkdir -p "$dir/bin"
for tool in cmake ninja; do
  printf '#!/usr/bin/env bash\necho "%s $*"\n' "$tool" >"$dir/bin/$tool"
  chmod +x "$dir/bin/$tool"
done
repo=$dir/repo
mkdir -p "$repo/scripts" "$repo/base"
cp "$here/scripts/header-check.sh" "$repo/scripts/"
cd "$repo"
git init -q -b main
git config user.email test@example.invalid
git config user.name test
commit() { # commit FILE TEXT
  echo "$2" >"$1"
  git add -A
  git commit -q -m "$1"
}
run() { PATH="$dir/bin:$PATH" bash scripts/header-check.sh "$dir/build" 1 >"$dir/log" 2>&1; }
commit base/A.h '#pragma once'
commit base/B.h '#include "base/A.h"'
commit base/C.h '#pragma once'

git checkout -q -b topic
commit base/A.h '#pragma once // 2'
commit base/C.h '#pragma once // 2'
commit base/D.h '#pragma once'
run
expect "a branch checks every commit's headers" 'base_A_h.*base_B_h.*base_C_h.*base_D_h'

git checkout -q main
git merge -q --no-ff -m merge topic
run
expect "a merge on main checks what the merge brought" 'base_A_h.*base_B_h.*base_C_h.*base_D_h'
commit base/D.h '#pragma once // 2'
run
expect "a commit on main that is not a merge checks every header" '^cmake .*--target quenvar_header_check'
QUENVAR_HEADER_CHECK_BASE=HEAD~1 run
expect "the push's base given, only what changed since" '^ninja .*base_D_h\.cpp\.o$'
exit $((failures > 0))
