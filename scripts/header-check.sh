#!/usr/bin/env bash
# Compiles public headers alone (the objects of the target
# quenvar_header_check): all of them, or only those a change can have broken.
# A header that compiled alone still does unless its own text, a header of
# ours it includes (at any depth), the build's settings (CMake files) or the
# installed packages changed; so against a base that was checked, the headers
# changed since it and every header that includes one of them are compiled,
# and everything when a CMake file or the package list changed.
#
# The base: QUENVAR_HEADER_CHECK_BASE (a commit; "all" for every header);
# else where HEAD leaves origin/main (or main), or, on that branch itself,
# a merge's first parent (the commits before it were checked when they came);
# else (a commit on main that is not a merge, whose push may hold several
# commits), or when the base is not in the clone, every header.
# Usage: header-check.sh <build folder> [ninja jobs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
jobs=${2:-$(nproc)}
folders=(platform imaging base controls document templates render pages print orders delivery designer app)
cd "$root"

all() {
  echo "Header check: every header ($1)"
  exec cmake --build "$build" --parallel "$jobs" --target quenvar_header_check
}

base=${QUENVAR_HEADER_CHECK_BASE:-}
if [ -z "$base" ]; then
  for branch in origin/main main; do
    if git rev-parse -q --verify "$branch^{commit}" >/dev/null; then
      base=$(git merge-base HEAD "$branch" 2>/dev/null || true)
      if [ "$base" = "$(git rev-parse HEAD)" ]; then
        # On main itself: a merge brings a branch whose every commit the diff
        # against the first parent covers; other commits may have come several
        # at once, and only the push's base (QUENVAR_HEADER_CHECK_BASE) tells.
        base=$(git rev-parse -q --verify 'HEAD^2' >/dev/null && git rev-parse -q --verify 'HEAD^1' || true)
      fi
      break
    fi
  done
fi
[ -n "$base" ] && [ "$base" != all ] || all "no checked base"
git rev-parse -q --verify "$base^{commit}" >/dev/null || all "base $base is not in this clone"

changed=$( (git diff --name-only "$base" --; git ls-files --others --exclude-standard) | sort -u)
if grep -qE '(^|/)CMakeLists\.txt$|\.cmake$|^scripts/packages\.txt$' <<<"$changed"; then
  all "the build's settings changed since $(git rev-parse --short "$base")"
fi

# Every header of the library folders with the headers of ours it includes;
# then the changed ones and, repeatedly, those that include a selected one.
mapfile -t headers < <(git ls-files --cached --others --exclude-standard -- "${folders[@]/%//*.h}" |
  grep -v '/tests/' | sort -u)
selected=$(python3 - "$changed" "${headers[@]}" <<'PY'
import re, sys
changed = set(sys.argv[1].split())
headers = sys.argv[2:]
includes = {}
for h in headers:
    try:
        text = open(h, encoding="utf-8", errors="replace").read()
    except FileNotFoundError:
        continue
    includes[h] = set(re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M))
chosen = {h for h in includes if h in changed}
grew = True
while grew:
    grew = False
    for h, inc in includes.items():
        if h not in chosen and (inc & chosen or inc & changed):
            chosen.add(h)
            grew = True
print("\n".join(sorted(chosen)))
PY
)
if [ -z "$selected" ]; then
  echo "Header check: no header changed since $(git rev-parse --short "$base")"
  exit 0
fi
objects=()
while read -r header; do
  stem=$(sed 's/[^A-Za-z0-9_]/_/g; s/^[0-9]/_&/' <<<"$header")
  objects+=("CMakeFiles/quenvar_header_check.dir/header_check/$stem.cpp.o")
done <<<"$selected"
echo "Header check: ${#objects[@]} headers changed or include a changed one since $(git rev-parse --short "$base")"
exec ninja -C "$build" -j "$jobs" "${objects[@]}"
