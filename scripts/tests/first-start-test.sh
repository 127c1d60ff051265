#!/usr/bin/env bash
# The first-start scripts without touching the machine: install-deps.sh asks
# dpkg about every package in one call and installs only what is missing
# (dpkg-query and apt-get are stand-ins that log their calls), and
# build-progress.sh turns Ninja's lines into "step N of M" and logs them all.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# Stand-ins: every package is installed but the one named in $dir/missing.
mkdir -p "$dir/bin"
cat >"$dir/bin/dpkg-query" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$dir/dpkg-calls"
for arg in "\$@"; do
  case "\$arg" in -W|-f=*) continue ;; esac
  if grep -qxF "\$arg" "$dir/missing" 2>/dev/null; then
    echo "dpkg-query: no packages found matching \$arg" >&2
  else
    echo "\$arg installed"
  fi
done
STUB
cat >"$dir/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$dir/apt-calls"
STUB
cat >"$dir/bin/sudo" <<STUB
#!/usr/bin/env bash
"\$@"
STUB
chmod +x "$dir/bin/"*
deps() { PATH="$dir/bin:$PATH" bash "$here/install-deps.sh" >/dev/null; }
count=$(grep -cvE '^\s*(#|$)' "$here/packages.txt")

: >"$dir/missing"
deps
check "one dpkg-query call for all $count packages" test "$(wc -l <"$dir/dpkg-calls")" -eq 1
check "every package is asked about" test "$(wc -w <"$dir/dpkg-calls")" -ge "$count"
check "nothing installed when nothing is missing" test ! -e "$dir/apt-calls"

echo cmake >"$dir/missing"
rm -f "$dir/dpkg-calls"
deps
check "a missing package is installed, alone" grep -qE 'install .* cmake$' "$dir/apt-calls"
check "still one dpkg-query call" test "$(wc -l <"$dir/dpkg-calls")" -eq 1

# The progress of a build, outside a terminal: a line each tenth of the way.
{
  echo "[1/20] Building CXX object a.o"
  for i in $(seq 2 20); do echo "[$i/20] Building CXX object $i.o"; done
  echo "warning: kept in the log"
} | bash "$here/build-progress.sh" "$dir/build.log" "Building Quenvar…" >"$dir/progress"
check "the text comes first" test "$(head -1 "$dir/progress")" = "Building Quenvar…"
check "the steps are shown" grep -qx "Building Quenvar… step 10 of 20" "$dir/progress"
check "the last step is shown" grep -qx "Building Quenvar… step 20 of 20" "$dir/progress"
check "a line each tenth of the way" test "$(wc -l <"$dir/progress")" -eq 12
check "every line reaches the log" test "$(wc -l <"$dir/build.log")" -eq 21
printf '%s\n' "[0/2] Re-checking globbed directories..." "ninja: no work to do." |
  bash "$here/build-progress.sh" "$dir/build.log" "Building Quenvar…" >"$dir/progress"
check "nothing to build says so" grep -qx "Building Quenvar… up to date" "$dir/progress"
check "Ninja's own check is no step" test "$(wc -l <"$dir/progress")" -eq 2

[ "$failures" -eq 0 ]
