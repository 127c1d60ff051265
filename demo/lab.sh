#!/usr/bin/env bash
# Makes a demo lab to try the workstation on, without a real portal (run
# through scripts/demo.sh; demo/README.md says what the lab holds):
#   bash scripts/demo.sh        make (or reuse) the lab and start its servers
#   bash scripts/demo.sh stop   stop the lab's servers and its printer queue
# The lab lives in ~/.local/share/quenvar/demo (QUENVAR_DEMO_DIR): the job
# database "quenvar_demo" on the run command's private MariaDB server, the
# portraits, the ordering portal's stand-in over HTTPS with its own
# certificate, the storage bucket's stand-in and a private CUPS queue that
# keeps each job as a file. It sets the program's options to use them. It only ever
# touches a database, queue or folder it made itself; run again, it reuses
# what exists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENVAR_BUILD_DIR:-$root/build}
data=${QUENVAR_DATA_DIR:-$HOME/.local/share/quenvar/mariadb}
lab=${QUENVAR_DEMO_DIR:-$HOME/.local/share/quenvar/demo}
database=quenvar_demo
queue=quenvar_test
bucket=demo-photos
access=DEMOACCESSKEY

# True while the process of the pid file runs and is one of this lab's (its
# command line names the lab's folder), so a recycled pid is never taken.
alive() {
  local pid
  [ -f "$1" ] && pid=$(cat "$1") && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$lab/"
}
stop_pid() {
  if alive "$1"; then
    kill -- "-$(cat "$1")" 2>/dev/null || kill "$(cat "$1")" 2>/dev/null || true
    for _ in $(seq 50); do alive "$1" || break; sleep 0.1; done
  fi
  rm -f "$1"
}

if [ "${1:-}" = stop ]; then
  [ -f "$lab/made-by-demo" ] || { echo "No demo lab in $lab."; exit 0; }
  stop_pid "$lab/portal/pid"
  stop_pid "$lab/storage/pid"
  bash "$root/scripts/test-cups.sh" stop "$lab/cups"
  stop_pid "$lab/printer/pid"
  echo "The demo lab's servers and printer queue are stopped (its files stay in $lab)."
  exit 0
fi
[ $# -eq 0 ] || { echo "usage: $0 [stop]" >&2; exit 2; }

mkdir -p "$lab"
if [ ! -f "$lab/made-by-demo" ] && [ -n "$(ls -A "$lab")" ]; then
  echo "$lab holds files the demo did not make; it is left alone." >&2
  exit 1
fi
if [ ! -f "$lab/made-by-demo" ]; then
  touch "$lab/made-by-demo"
  chmod 700 "$lab" # the bucket's key is kept here
fi

# Replaces the file with standard input only when that differs, so that a
# second run leaves every file as it was.
write_file() {
  local new
  new=$(mktemp "$1.XXXXXX")
  cat >"$new"
  if cmp -s "$new" "$1"; then rm -f "$new"; else mv "$new" "$1"; fi
}

# The demo's helper, which makes the job database and the templates.
if [ ! -x "$build/demo/quenvar_demo_lab" ]; then
  echo "Building the demo's helper…"
  QUENVAR_BUILD_DIR=$build bash "$root/scripts/build.sh" quenvar_demo_lab >"$lab/build.log" 2>&1 ||
    { tail -30 "$lab/build.log" >&2; exit 1; }
fi

# The portraits, the job's rows and the day's orders.
if [ ! -f "$lab/orders.xml" ] || [ ! -f "$lab/lab.sql" ]; then
  echo "Making 40 portraits and the day's orders…"
  python3 "$root/demo/make_lab.py" "$lab"
fi
# Named as the designer's Open dialog offers package templates (*.pkg); a
# lab made before that has its templates made again under those names.
if [ ! -f "$lab/templates/ClassBoard.pkg" ]; then
  rm -f "$lab/templates"/{ClassPage,ClassBlock,ClassBoard}.tpl "$lab/templates"/{Portrait5x7,Wallets4}.plt
  "$build/demo/quenvar_demo_lab" templates "$lab/templates"
fi

# The job database, made once on the run command's server (which is started
# for it and left as it was found).
if [ -f "$lab/database-made" ] && [ -f "$lab/database-seeded" ]; then
  echo "Using the job database \"$database\"."
else
  bash "$root/scripts/run-mariadb.sh" acquire "$data" $$
  trap 'bash "$root/scripts/run-mariadb.sh" release "$data" $$' EXIT
  export MYSQL_UNIX_PORT=$data/mysqld.sock
fi
if [ ! -f "$lab/database-made" ]; then
  echo "Making the job database \"$database\"…"
  rc=0
  "$build/demo/quenvar_demo_lab" schema "$database" || rc=$?
  if [ "$rc" -eq 3 ]; then
    echo "A database \"$database\" that the demo did not make exists; it is left alone." >&2
    exit 1
  fi
  [ "$rc" -eq 0 ] || exit 1
  touch "$lab/database-made"
fi
if [ ! -f "$lab/database-seeded" ]; then
  mariadb --socket="$MYSQL_UNIX_PORT" --default-character-set=utf8mb4 "$database" <"$lab/lab.sql"
  touch "$lab/database-seeded"
fi

# The certificate authority and the portal's certificate for 127.0.0.1.
cert=$lab/certs
if [ ! -f "$cert/portal.crt" ]; then
  mkdir -p "$cert"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Quenvar demo CA" \
    -keyout "$cert/ca.key" -out "$cert/ca.crt" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$cert/portal.key" -out "$cert/portal.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$cert/ext.cnf"
  openssl x509 -req -in "$cert/portal.csr" -CA "$cert/ca.crt" -CAkey "$cert/ca.key" -CAcreateserial -days 3650 \
    -extfile "$cert/ext.cnf" -out "$cert/portal.crt" 2>/dev/null
  chmod 600 "$cert"/*.key
fi

# Starts a server in its own session on the port it had before (so that a
# program still running reaches it again after a restart of the lab), or
# on one the system picks the first time or when that one is taken; waits
# for its "PORT n" line.
start_server() { # folder, command... (the port is appended as --port N)
  local dir=$1; shift
  local port
  port=$(cat "$dir/port" 2>/dev/null || echo 0)
  if ! try_server "$dir" "$port" "$@"; then
    [ "$port" != 0 ] || { echo "The server in $dir did not start:" >&2; cat "$dir/out" >&2; exit 1; }
    echo "Port $port is taken now: the server in $dir gets another one (restart the program)." >&2
    try_server "$dir" 0 "$@" || { echo "The server in $dir did not start:" >&2; cat "$dir/out" >&2; exit 1; }
  fi
  sed -n 's/^PORT //p' "$dir/out" | head -1 >"$dir/port.new"
  if cmp -s "$dir/port.new" "$dir/port"; then rm -f "$dir/port.new"; else mv "$dir/port.new" "$dir/port"; fi
}
try_server() { # folder, port, command...
  local dir=$1 port=$2; shift 2
  mkdir -p "$dir"
  : >"$dir/out"
  setsid "$@" --port "$port" >"$dir/out" 2>&1 &
  local pid=$!
  echo "$pid" >"$dir/pid"
  # Our own child, waited on by its id alone: until it has started its
  # program its command line is still this script's, which alive refuses.
  for _ in $(seq 300); do
    grep -q '^PORT ' "$dir/out" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  grep -q '^PORT ' "$dir/out"
}

# The bucket's secret key: made for this lab, readable by the user alone.
if [ ! -s "$lab/bucket-secret" ]; then
  (umask 077 && openssl rand -hex 20 >"$lab/bucket-secret")
fi
secret=$(cat "$lab/bucket-secret")

# The storage bucket's stand-in (s3rver, installed by npm into the build folder).
# A folder of its own: the tests' stand-in installs into storage-double under
# its own lock, and two "npm ci" in one folder at once break each other's files.
modules=$build/storage-double-demo
if [ ! -f "$modules/node_modules/s3rver/package.json" ]; then
  echo "Installing the storage stand-in's node modules…"
  mkdir -p "$modules"
  cp "$root/tests/support/storage/package.json" "$root/tests/support/storage/package-lock.json" "$modules/"
  # npm's cache in the build folder, with the tests': not in ~/.npm.
  (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund --cache="$build/npm-cache" >"$lab/npm.log" 2>&1) ||
    { tail -20 "$lab/npm.log" >&2; exit 1; }
fi
if alive "$lab/storage/pid"; then
  echo "Using the storage stand-in that is already running."
else
  echo "Starting the storage stand-in…"
  mkdir -p "$lab/storage/objects"
  rm -f "$lab/storage/stdin"
  mkfifo "$lab/storage/stdin"
  # It ends when its input closes: it reads a pipe it holds open itself.
  NODE_PATH=$modules/node_modules start_server "$lab/storage" bash -c 'exec node "$0" "$@" <>"'"$lab/storage/stdin"'"' \
    "$root/tests/support/storage/storage_double.js" --directory "$lab/storage/objects" --region us-east-1 \
    --bucket "$bucket" --key "$access=$secret"
fi
storage_port=$(cat "$lab/storage/port")

# The portal's login: the lab's user and a password made for this lab,
# readable by the user alone; the program keeps it among its remembered
# passwords, never in the INI file.
portal_user=lab
if [ ! -s "$lab/portal-secret" ]; then
  (umask 077 && openssl rand -hex 12 >"$lab/portal-secret")
fi
portal_password=$(cat "$lab/portal-secret")
login="\"user\": \"$portal_user\", \"password\": \"$portal_password\""

# The portal's stand-in: the day's orders (handed out once, as a portal does
# with orders it was told are processed), the bucket's parameters, e-mails.
mkdir -p "$lab/portal"
write_file "$lab/portal/orders.xml" <"$lab/orders.xml"
write_file "$lab/portal/routes.json" <<JSON
[
  {"path": "/yxo/orders?processing", "type": "text/xml", "body_file": "orders.xml", "once": "day-orders", $login},
  {"path": "/yxo/orders?processing", "type": "text/xml", "body": "<YXOOrders/>", $login},
  {"path": "/yxo/orders?set", "method": "POST", "type": "text/xml", "body": "<ok/>", $login},
  {"path": "/yxo/DigitalDeliveryParameters", "type": "text/xml", $login,
   "body": "<parameters><s3 accesskey=\"$access\" secretkey=\"$secret\" bucket=\"$bucket\"/></parameters>"},
  {"path": "/yxo/", "type": "text/xml", "body": "<ok/>", $login}
]
JSON
if alive "$lab/portal/pid"; then
  echo "Using the portal stand-in that is already running."
else
  echo "Starting the portal stand-in…"
  start_server "$lab/portal" python3 "$root/tests/support/portal/portal_double.py" --dir "$lab/portal" \
    --cert "$cert/portal.crt" --key "$cert/portal.key"
fi
portal_port=$(cat "$lab/portal/port")

# The printer: a private CUPS server whose queue offers the lab's sizes and
# prints into a named pipe, from which a small keeper writes each job into a
# file of its own in cups/out/jobs. The keeper runs whenever the queue does
# (the server waits for a reader of the pipe).
export CUPS_SERVER=$lab/cups/cups.sock
keeper_running() { alive "$lab/printer/pid" && [ -p "$lab/cups/out/$queue" ]; }
if [ -f "$lab/cups/cupsd.pid" ] && kill -0 "$(cat "$lab/cups/cupsd.pid")" 2>/dev/null && keeper_running; then
  echo "Using the demo printer queue that is already running."
else
  echo "Starting the demo printer queue…"
  stop_pid "$lab/printer/pid"
  bash "$root/scripts/test-cups.sh" start "$lab/cups"
  lpadmin -p "$queue" -P "$root/demo/quenvar-demo.ppd"
  rm -f "$lab/cups/out/$queue"
  mkfifo "$lab/cups/out/$queue"
  mkdir -p "$lab/printer"
  setsid python3 "$root/demo/printer_jobs.py" "$lab/cups/out/$queue" "$lab/cups/out/jobs" \
    >"$lab/printer/out" 2>&1 </dev/null &
  echo $! >"$lab/printer/pid"
  for _ in $(seq 100); do grep -q '^READY' "$lab/printer/out" && break; sleep 0.1; done
  grep -q '^READY' "$lab/printer/out" || { echo "The printer's job keeper did not start:" >&2; cat "$lab/printer/out" >&2; exit 1; }
fi

# The program's options: the database, portal, bucket and printer of the lab
# (with the Print setup its queue needs: set_options.py).
python3 "$root/demo/set_options.py" \
  "Settings:SQL\\Host=localhost" "Settings:SQL\\Username=$(id -un)" "Settings:SQL\\DbName=$database" \
  "Settings:YxoPortalUrl=https://127.0.0.1:$portal_port" "Settings:YxoPortalUsername=$portal_user" \
  "Settings:YxoPortalCaFile=$cert/ca.crt" --portal-password-file "$lab/portal-secret" \
  "Settings:YxoPortalEnableRefresh=1" "Settings:S3Endpoint=http://127.0.0.1:$storage_port" \
  --lab-printer "$queue" "Paths:Designs\\Count=1" "Paths:Designs\\Path1=$lab/templates"
write_file "$lab/env" <<ENV
CUPS_SERVER=$CUPS_SERVER
ENV

cat <<TEXT

The demo lab is ready:
  job database   "$database" (job "Spring School 2026": 2 classes, 40 subjects and portraits)
  portraits      $lab/portraits
  templates      $lab/templates (5 x 7 portrait, sheet of 4 wallets, class composite)
  portal         https://127.0.0.1:$portal_port (CA $cert/ca.crt), 30 orders,
                 user "$portal_user", password in $lab/portal-secret
  bucket         "$bucket" at http://127.0.0.1:$storage_port (objects in $lab/storage/objects)
  printer        "$queue" on $CUPS_SERVER (5 x 7, 8 x 10, 4 x 6 in, wallet sheets),
                 each job a file of its own in $lab/cups/out/jobs
Start the program:  bash scripts/run.sh
Stop the lab:       bash scripts/demo.sh stop
TEXT
