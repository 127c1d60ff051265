#!/usr/bin/env bash
# Starts or stops the tests' private MariaDB server whose data, socket and port
# file live in one folder:  test-mariadb.sh start|stop DIR
# The server listens on DIR/mysqld.sock and on a free port of 127.0.0.1
# (written to DIR/port); root connects through the socket without password,
# the account quenvar_test (password quenvar_test) over TCP. That account is
# for the tests alone: the run command's server (run-mariadb.sh) has none.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
. "$(dirname "$0")/mariadb-common.sh"

case "$cmd" in
  stop) mariadb_stop "$dir"; exit 0 ;;
  start) ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

# A server left over from an earlier test run is stopped first.
mariadb_stop "$dir"
mariadb_init_datadir "$dir"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
echo "$port" > "$dir/port"
mariadb_launch "$dir" --bind-address=127.0.0.1 --port="$port"
# The tests' account over TCP (root logs in only through the socket).
mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot -e \
  "CREATE USER IF NOT EXISTS 'quenvar_test'@'127.0.0.1' IDENTIFIED BY 'quenvar_test';
   GRANT ALL PRIVILEGES ON *.* TO 'quenvar_test'@'127.0.0.1' WITH GRANT OPTION;"
