#!/usr/bin/env bash
# Installs what is needed, builds, starts a local MariaDB server of its own
# (data in ~/.local/share/quenvar/mariadb, reached through its socket with the
# login user's socket authentication) and starts the workstation on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENVAR_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
data=${QUENVAR_DATA_DIR:-$HOME/.local/share/quenvar/mariadb}
bash "$root/scripts/test-mariadb.sh" start "$data"
trap 'bash "$root/scripts/test-mariadb.sh" stop "$data"' EXIT
# The client library takes the socket from MYSQL_UNIX_PORT for "localhost".
MYSQL_UNIX_PORT="$data/mysqld.sock" "$build/app/quenvar" "$@"
