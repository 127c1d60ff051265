# Shared by the scripts that run a private MariaDB server whose data, socket
# and pid file live in one folder. Source it; it defines functions only.

# The server of the folder answers on its socket.
mariadb_alive() {
  local dir=$1
  [ -S "$dir/mysqld.sock" ] || return 1
  # ping succeeds whenever the server answers, even when the login is refused.
  mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -u"$(id -un)" ping >/dev/null 2>&1
}

# The pid of the folder's server when that process still runs, else nothing.
mariadb_pid() {
  local pidfile=$1/mysqld.pid pid
  [ -f "$pidfile" ] || return 1
  pid=$(cat "$pidfile" 2>/dev/null) || return 1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  echo "$pid"
}

# Makes the system tables on first use. Accounts: root and the login user,
# both through the socket with socket authentication (no password exists).
mariadb_init_datadir() {
  local dir=$1
  if [ ! -d "$dir/data/mysql" ]; then
    mkdir -p "$dir/data" "$dir/tmp"
    # Each server keeps its temporary files in its own folder: a server that
    # starts removes every "#sql" file of its temporary folder, which would
    # pull the temporary tables from under another one still setting up.
    mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --user="$(id -un)" \
      --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1 || {
      echo "Could not set up the database folder:" >&2
      # The server's own errors first; the installer's closing advice is generic.
      grep -E "ERROR|\[Warning\]" "$dir/install.log" >&2 || tail -n 20 "$dir/install.log" >&2
      return 1
    }
  fi
}

# Starts the server in its own session, so it outlives the terminal that
# started it, and waits until it answers. Further arguments go to mariadbd.
mariadb_launch() {
  local dir=$1; shift
  rm -f "$dir/mysqld.sock"
  mkdir -p "$dir/tmp"
  # 9>&- : a lock the caller holds on fd 9 must not pass to the server.
  setsid mariadbd --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$dir/mysqld.sock" \
    --pid-file="$dir/mysqld.pid" --user="$(id -un)" \
    --max-allowed-packet=64M --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=2 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --log-error="$dir/error.log" "$@" </dev/null >/dev/null 2>&1 9>&- &
  local pid=$!
  # Up to two minutes: a loaded machine with a cold cache is slow to start
  # it; a server that ended meanwhile is not waited for.
  for _ in $(seq 1 1200); do
    mariadb_alive "$dir" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "MariaDB did not start; see $dir/error.log" >&2
  tail -20 "$dir/error.log" >&2 || true
  return 1
}

# Stops the folder's server, if it runs, and waits until it has gone.
mariadb_stop() {
  local dir=$1 pid
  if pid=$(mariadb_pid "$dir"); then
    kill "$pid"
    # A loaded machine can take a while to shut the server down cleanly;
    # after a minute it is killed, and we still wait until it is gone, so
    # the caller never finds it running after this returns.
    for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -9 "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
  fi
  rm -f "$dir/mysqld.pid"
}
