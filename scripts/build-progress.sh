#!/usr/bin/env bash
# Shows a build's progress in one line: reads the build's output (Ninja's
# "[N/M] ..." lines among it), copies all of it to LOG, and shows TEXT with
# "step N of M": rewritten in place on a terminal, otherwise a new line each
# tenth of the way. Usage: build.sh ... 2>&1 | build-progress.sh LOG TEXT
set -uo pipefail
log=${1:?log file}
text=${2:?text}
tty=0
[ -t 1 ] && tty=1
steps=0
shown=-1
[ "$tty" -eq 1 ] && printf '%s' "$text" || echo "$text"
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$log"
  # "[0/M]" is Ninja checking its own files (CMake's globs), no build step.
  [[ $line =~ ^\[([1-9][0-9]*)/([0-9]+)\] ]] || continue
  step=${BASH_REMATCH[1]}
  steps=${BASH_REMATCH[2]}
  if [ "$tty" -eq 1 ]; then
    printf '\r%s step %s of %s' "$text" "$step" "$steps"
  elif [ $((step * 10 / steps)) -gt "$shown" ]; then
    shown=$((step * 10 / steps))
    echo "$text step $step of $steps"
  fi
done
if [ "$steps" -eq 0 ]; then
  [ "$tty" -eq 1 ] && printf '\r%s up to date\n' "$text" || echo "$text up to date"
else
  [ "$tty" -eq 1 ] && printf '\n'
fi
exit 0
