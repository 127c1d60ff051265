#!/usr/bin/env bash
# Starts or stops a private MariaDB server whose data, socket and port file
# live in one folder:  test-mariadb.sh start|stop DIR
# The server listens on DIR/mysqld.sock and on a free port of 127.0.0.1
# (written to DIR/port); root connects through the socket without password,
# the account quenvar_test (password quenvar_test) over TCP.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sock=$dir/mysqld.sock
pidfile=$dir/mysqld.pid

stop() {
  if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
    local pid; pid=$(cat "$pidfile")
    kill "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}

case "$cmd" in
  stop) stop; exit 0 ;;
  start) ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

# A server left over from an earlier run is stopped first.
stop
user=$(id -un)
if [ ! -d "$dir/data/mysql" ]; then
  mkdir -p "$dir/data"
  mariadb-install-db --no-defaults --datadir="$dir/data" --user="$user" \
    --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1
fi
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
echo "$port" > "$dir/port"
mariadbd --no-defaults --datadir="$dir/data" --socket="$sock" --pid-file="$pidfile" \
  --bind-address=127.0.0.1 --port="$port" --user="$user" \
  --max-allowed-packet=64M --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=2 \
  --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
  --log-error="$dir/error.log" >/dev/null 2>&1 &
for _ in $(seq 1 300); do
  if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
    # The tests' account over TCP (root logs in only through the socket).
    mariadb --no-defaults --socket="$sock" -uroot -e \
      "CREATE USER IF NOT EXISTS 'quenvar_test'@'127.0.0.1' IDENTIFIED BY 'quenvar_test';
       GRANT ALL PRIVILEGES ON *.* TO 'quenvar_test'@'127.0.0.1' WITH GRANT OPTION;"
    exit 0
  fi
  sleep 0.1
done
echo "MariaDB did not start; see $dir/error.log" >&2
tail -20 "$dir/error.log" >&2 || true
exit 1
