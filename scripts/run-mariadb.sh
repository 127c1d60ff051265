#!/usr/bin/env bash
# The run command's private MariaDB server, shared by every copy of the
# program that runs on this account:
#   run-mariadb.sh acquire DIR PID   make sure the server runs; PID uses it
#   run-mariadb.sh release DIR PID   PID is done with it
# The server listens on DIR/mysqld.sock only (no network port) and knows no
# password: root and the login user log in through the socket with socket
# authentication. A server that is already running is reused. The server is
# stopped when the last user that the run command registered is done, and
# only when the run command started it; a server someone else started is
# left alone. Users are files DIR/users/PID (holding the process start time,
# so a recycled pid does not count); DIR/run.lock serialises the decisions;
# DIR/started-by-run marks a server this script started.
set -euo pipefail
cmd=${1:?acquire or release}
dir=${2:?folder}
client=${3:?process id}
mkdir -p "$dir/users"
dir=$(cd "$dir" && pwd)
. "$(dirname "$0")/mariadb-common.sh"

start_time() { awk '{print $22}' "/proc/$1/stat" 2>/dev/null; }

# Forgets users whose process has ended; prints how many remain.
live_users() {
  local count=0 entry pid
  for entry in "$dir"/users/*; do
    [ -e "$entry" ] || continue
    pid=${entry##*/}
    if [ "$(start_time "$pid")" = "$(cat "$entry")" ] && [ -n "$(cat "$entry")" ]; then
      count=$((count + 1))
    else
      rm -f "$entry"
    fi
  done
  echo "$count"
}

exec 9>"$dir/run.lock"
flock 9

case "$cmd" in
  acquire)
    if mariadb_pid "$dir" >/dev/null && mariadb_alive "$dir"; then
      echo "Using the database server that is already running."
    else
      echo "Starting the database server…"
      # Whatever is left of a server that ended without its users is gone.
      mariadb_stop "$dir"
      mariadb_init_datadir "$dir"
      mariadb_launch "$dir" --skip-networking
      echo "$client" > "$dir/started-by-run"
    fi
    start_time "$client" > "$dir/users/$client"
    ;;
  release)
    rm -f "$dir/users/$client"
    if [ "$(live_users)" -eq 0 ] && [ -f "$dir/started-by-run" ]; then
      mariadb_stop "$dir"
      rm -f "$dir/started-by-run"
    fi
    ;;
  *) echo "usage: $0 acquire|release DIR PID" >&2; exit 2 ;;
esac
