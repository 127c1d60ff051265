#!/usr/bin/env bash
# The released job-database scripts (document/schema/*.sql and
# document/schema/auxiliary/*.sql) and their SHA-256 digests, kept in
# document/schema/released.sha256 (sha256sum's format).
#   schema-manifest.sh         checks: fails when a listed script's bytes
#                              changed or it is gone, or a script is unlisted
#   schema-manifest.sh add     appends the scripts not yet listed (listed
#                              lines are never rewritten)
set -euo pipefail
cd "$(dirname "$0")/../document/schema"
manifest=released.sha256
scripts() { find . -maxdepth 2 -name '*.sql' \( -path './*.sql' -o -path './auxiliary/*.sql' \) | sed 's|^\./||' | sort; }
listed() { awk '{ sub(/^\*/, "", $2); print $2 }' "$manifest" | sort; }

case "${1:-check}" in
  add)
    touch "$manifest"
    comm -23 <(scripts) <(listed) | while read -r script; do
      sha256sum "$script" >>"$manifest"
      echo "listed $script"
    done
    ;;
  check)
    bad=0
    if ! out=$(sha256sum --check --strict --quiet "$manifest" 2>&1); then
      printf '%s\n' "$out"
      echo "A released schema script changed or is gone: released scripts are never edited; put the change in a new script." >&2
      bad=1
    fi
    unlisted=$(comm -23 <(scripts) <(listed))
    if [ -n "$unlisted" ]; then
      printf 'not in %s: %s\n' "$manifest" $unlisted
      echo "List a new script with: bash scripts/schema-manifest.sh add" >&2
      bad=1
    fi
    exit "$bad"
    ;;
  *)
    echo "usage: $0 [check|add]" >&2
    exit 2
    ;;
esac
