#!/usr/bin/env bash
# Installs what is needed, builds, starts a local MariaDB server of its own
# (data in ~/.local/share/quenvar/mariadb) and starts the workstation on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENVAR_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
data=${QUENVAR_DATA_DIR:-$HOME/.local/share/quenvar/mariadb}
bash "$root/scripts/test-mariadb.sh" start "$data"
trap 'bash "$root/scripts/test-mariadb.sh" stop "$data"' EXIT
QUENVAR_MYSQL_SOCKET="$data/mysqld.sock" "$build/app/quenvar" "$@"
