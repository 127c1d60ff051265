#!/usr/bin/env bash
# Starts or stops the tests' private CUPS server, whose configuration, spool,
# logs and socket live in one folder:  test-cups.sh start|stop DIR
# It runs as the calling user, listens only on DIR/cups.sock (CUPS_SERVER),
# browses nothing and keeps every job's document in DIR/spool. Its queues
# print into files of DIR/out through the test PPDs, whose only filter
# passes the PDF through unchanged:
#   quenvar_test  (Letter, 4x6, 6x4, 8x10 in and custom sizes 2x2 to 12x129 in)
#   quenvar_cut   (the same sizes; its driver's name carries "(Z)")
#   quenvar_demo  (the demo lab's printer, demo/quenvar-demo.ppd: 5x7 in by
#                 default, 7x5, 8x10, 10x8, 4x6 in, wallet sheets, Letter)
# Started by root, cupsd runs its filters as the printing account (lp), which
# must reach the server's files; where it cannot enter DIR (a private folder,
# such as one under /root), those files live in a folder of their own in /tmp
# that only root and the printing group may read, DIR/server naming it.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
ppds=$here/../tests/cups

cups_pid() {
  local pid
  [ -f "$dir/cupsd.pid" ] || return 1
  pid=$(cat "$dir/cupsd.pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  echo "$pid"
}

cups_stop() {
  local pid
  if pid=$(cups_pid); then
    kill "$pid" 2>/dev/null || true
    # A loaded machine can take a while; after a minute it is killed, and we
    # still wait until it is gone, so that no start finds it running.
    for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -9 "$pid" 2>/dev/null || true
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
  fi
  rm -f "$dir/cupsd.pid" "$dir/cups.sock"
  # The server's own folder in /tmp, when it had one (made by this script:
  # its name says so).
  if [ -L "$dir/server" ]; then
    local server
    server=$(readlink "$dir/server")
    case "$server" in /tmp/quenvar-cups.*) rm -rf "$server" ;; esac
    rm -f "$dir/server" "$dir/spool"
  fi
}

case "$cmd" in
  stop) cups_stop; exit 0 ;;
  start) ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

command -v cupsd >/dev/null || { echo "cupsd is missing (package cups-daemon)" >&2; exit 1; }
cups_stop
rm -rf "$dir/spool" "$dir/out" "$dir/cache" "$dir/state" "$dir/ppd" "$dir/log" "$dir/printers.conf"
server=$dir
if [ "$(id -u)" -eq 0 ] && ! runuser -u lp -- test -x "$dir" 2>/dev/null; then
  server=$(mktemp -d /tmp/quenvar-cups.XXXXXX)
  chgrp lp "$server" && chmod 750 "$server"
  ln -s "$server" "$dir/server"
  ln -s "$server/spool" "$dir/spool" # where the kept jobs are read
fi
mkdir -p "$server/spool/tmp" "$dir/out" "$server/cache" "$server/state/certs" "$server/ppd" "$dir/log"
user=$(id -un)
group=$(id -gn)
# cupsd started by root runs its filters as the system's printing account
# (it refuses root for them); started by anyone else, as that user.
accounts=""
[ "$(id -u)" -eq 0 ] || accounts="User $user
Group $group
SystemGroup $group"
cat > "$dir/cups-files.conf" <<CONF
$accounts
ServerRoot $server
RequestRoot $server/spool
TempDir $server/spool/tmp
CacheDir $server/cache
StateDir $server/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
Sandboxing Relaxed
CONF
cat > "$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
LogLevel info
PreserveJobFiles Yes
PreserveJobHistory Yes
MaxJobs 0
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
# cupsd looks for its MIME tables and filters in the ServerRoot and in
# ServerBin; the system's tables are linked in.
for f in /usr/share/cups/mime/*.types /usr/share/cups/mime/*.convs /etc/cups/*.types /etc/cups/*.convs; do
  [ -e "$f" ] && ln -sf "$f" "$server/$(basename "$f")"
done
setsid cupsd -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" -f </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
export CUPS_SERVER=$dir/cups.sock
# Up to two minutes: a loaded machine with a cold cache is slow to start it.
cups=$(cat "$dir/cupsd.pid")
for _ in $(seq 1200); do
  [ -S "$dir/cups.sock" ] && lpstat -r >/dev/null 2>&1 && break
  kill -0 "$cups" 2>/dev/null || break
  sleep 0.1
done
lpstat -r >/dev/null 2>&1 || { echo "cupsd did not start:" >&2; tail -n 20 "$dir/log/error_log" "$dir/log/cupsd.out" >&2 || true; exit 1; }
add_queue() {
  lpadmin -p "$1" -E -v "file:$dir/out/$1" -P "$2" 2>/dev/null
  cupsenable "$1" && cupsaccept "$1"
}
add_queue quenvar_test "$ppds/quenvar-test.ppd"
add_queue quenvar_cut "$ppds/quenvar-cutter.ppd"
add_queue quenvar_demo "$here/../demo/quenvar-demo.ppd"
lpadmin -d quenvar_test
