#!/usr/bin/env bash
# Starts or stops the tests' private MariaDB server whose data, socket and port
# file live in one folder:  test-mariadb.sh start|restart|stop DIR
# "restart" stops the server and runs it again on the same data and port, as
# a server restarted under running clients.
# The server listens on DIR/mysqld.sock and on a free port of 127.0.0.1
# (written to DIR/port); root connects through the socket without password,
# the account quenvar_test (password quenvar_test) over TCP. That account is
# for the tests alone: the run command's server (run-mariadb.sh) has none.
#
# test-mariadb.sh start DIR SIZE puts the data (DIR/data) on a tmpfs of that
# size (such as 192m) in a mount namespace of its own, for tests of a full
# disk. A holder process (pid in DIR/disk.pid) keeps the namespace, so a
# later "start DIR" runs the server again on the same data (after a crash);
# "stop" ends the holder and with it the disk. Needs the right to mount
# (root); the tests' process reaches the data as /proc/HOLDER/root/DIR/data.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
size=${3:-}
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
. "$(dirname "$0")/mariadb-common.sh"

case "$cmd" in
  stop)
    mariadb_stop "$dir"
    if [ -f "$dir/disk.pid" ]; then
      kill "$(cat "$dir/disk.pid")" 2>/dev/null || true
      rm -f "$dir/disk.pid"
    fi
    exit 0 ;;
  start|restart) ;;
  *) echo "usage: $0 start|restart|stop DIR [SIZE]" >&2; exit 2 ;;
esac

# A server left over from an earlier test run is stopped first.
mariadb_stop "$dir"
if [ -z "${QUENVAR_TEST_DISK_INSIDE:-}" ]; then
  holder=$(cat "$dir/disk.pid" 2>/dev/null || true)
  if [ -n "$holder" ] && kill -0 "$holder" 2>/dev/null; then
    QUENVAR_TEST_DISK_INSIDE=1 exec nsenter --target "$holder" --mount bash "$self" "$cmd" "$dir"
  elif [ -n "$size" ]; then
    mkdir -p "$dir/data"
    QUENVAR_TEST_DISK_INSIDE=1 exec unshare --mount --propagation private bash -c '
      mount -t tmpfs -o size="$3" quenvar-test-disk "$2/data" || exit 1
      setsid sleep infinity </dev/null >/dev/null 2>&1 9>&- &
      echo $! > "$2/disk.pid"
      exec bash "$1" start "$2"' bash "$self" "$dir" "$size"
  fi
fi
mariadb_init_datadir "$dir"
if [ "$cmd" = restart ] && [ -s "$dir/port" ]; then
  port=$(cat "$dir/port")
else
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  echo "$port" > "$dir/port"
fi
# The tests' data is thrown away after the run: the server skips every fsync
# (eatmydata), which on a virtual disk makes creating and dropping the tests'
# job databases several times faster. A benchmark's own server keeps them
# (QUENVAR_TEST_DB_DURABLE=1), as the workstation's server does.
nosync=
if [ -z "${QUENVAR_TEST_DB_DURABLE:-}" ]; then
  nosync=$(ls /usr/lib/*/libeatmydata.so 2>/dev/null | head -n 1 || true)
fi
LD_PRELOAD=$nosync mariadb_launch "$dir" --bind-address=127.0.0.1 --port="$port"
# The tests' account over TCP (root logs in only through the socket).
mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot -e \
  "CREATE USER IF NOT EXISTS 'quenvar_test'@'127.0.0.1' IDENTIFIED BY 'quenvar_test';
   GRANT ALL PRIVILEGES ON *.* TO 'quenvar_test'@'127.0.0.1' WITH GRANT OPTION;"
