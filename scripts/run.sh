#!/usr/bin/env bash
# Installs what is needed, builds the program alone, makes sure the private
# MariaDB server of this account runs (data in ~/.local/share/quenvar/mariadb,
# reached only through its socket with the login user's socket
# authentication) and starts the workstation on it. Each stage says itself in
# one line; the build's own output goes to a log shown only when it fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENVAR_BUILD_DIR:-$root/build}
data=${QUENVAR_DATA_DIR:-$HOME/.local/share/quenvar/mariadb}

bash "$root/scripts/install-deps.sh"

mkdir -p "$build"
log=$build/run-build.log
: >"$log"
# The line shows the build's steps as they go (a first build takes a while).
if ! QUENVAR_BUILD_DIR=$build bash "$root/scripts/build.sh" quenvar 2>&1 |
  bash "$root/scripts/build-progress.sh" "$log" "Building Quenvar…"; then
  tail -30 "$log" >&2
  echo "The build failed; the whole log is in $log" >&2
  exit 1
fi

# This copy uses the server until it ends; the last copy to end stops it.
bash "$root/scripts/run-mariadb.sh" acquire "$data" $$
trap 'bash "$root/scripts/run-mariadb.sh" release "$data" $$' EXIT
trap 'exit 130' INT TERM HUP

# While the demo lab (scripts/demo.sh) runs, its printer queue is the program's.
demo=${QUENVAR_DEMO_DIR:-$HOME/.local/share/quenvar/demo}
if [ -S "$demo/cups/cups.sock" ] && [ -f "$demo/env" ]; then
  export CUPS_SERVER=$demo/cups/cups.sock
fi

echo "Starting Quenvar…"
# The client library takes the socket from MYSQL_UNIX_PORT for "localhost".
MYSQL_UNIX_PORT="$data/mysqld.sock" "$build/app/quenvar" "$@"
