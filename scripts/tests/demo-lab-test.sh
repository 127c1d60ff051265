#!/usr/bin/env bash
# The demo lab (scripts/demo.sh, demo/README.md) in a fresh home: what it
# makes, that a second run reuses it and changes no file, that it leaves
# alone a folder or a database it did not make, and that "stop" leaves no
# process or queue.
# The build folder (QUENVAR_BUILD_DIR) must hold quenvar_demo_lab.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
home=$(mktemp -d)
export HOME=$home QUENVAR_BUILD_DIR=${QUENVAR_BUILD_DIR:-$root/build}
unset XDG_CONFIG_HOME XDG_DATA_HOME
lab=$home/.local/share/quenvar/demo
data=$home/.local/share/quenvar/mariadb
. "$root/scripts/mariadb-common.sh"
cleanup() {
  bash "$root/scripts/demo.sh" stop >/dev/null 2>&1 || true
  mariadb_stop "$data" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

failures=0
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
sql() { mariadb --no-defaults --socket="$data/mysqld.sock" -N -B quenvar_demo -e "$1"; }
server_stopped() { ! mariadb_pid "$data" >/dev/null 2>&1; }
# The lab's files and the profile with their times of change and checksums
# (logs and spool aside).
snapshot() {
  (cd "$home" && find .config .local/share/quenvar/demo -type f \
    ! -path '*/cups/*' ! -path '*/storage/objects/*' ! -name requests.jsonl ! -name out ! -name '*.log' \
    -printf '%T@ %p\n' -exec md5sum {} \; | sort -k2)
}

# A lab folder holding someone else's files is refused and left as it is.
mkdir -p "$home/other" && echo mine >"$home/other/notes.txt"
check "a foreign folder is refused" \
  bash -c '! QUENVAR_DEMO_DIR="$1" bash "$2/scripts/demo.sh" >/dev/null 2>&1' _ "$home/other" "$root"
check "a foreign folder is left as it is" [ "$(ls -A "$home/other")" = notes.txt ]

bash "$root/scripts/demo.sh" >"$home/first.log" 2>&1 || { cat "$home/first.log"; exit 1; }
check "it says how to stop it" grep -q "bash scripts/demo.sh stop" "$home/first.log"

# The job database: made once, on the run command's server.
bash "$root/scripts/run-mariadb.sh" acquire "$data" $$ >/dev/null
check "the job, its two classes and 40 subjects" \
  [ "$(sql "SELECT CONCAT(j.Name,'|',(SELECT COUNT(*) FROM Folders),'|',(SELECT COUNT(*) FROM Subjects)) FROM Jobs j")" \
  = "Spring School 2026|2|40" ]
check "each subject has its portrait, matched" \
  [ "$(sql "SELECT COUNT(DISTINCT m.SubjectID) FROM ImageMatches m JOIN Images i USING (ImageID)")" = 40 ]
check "names with accents and apostrophes" \
  [ "$(sql "SELECT COUNT(*) FROM SubjectDetails WHERE Lastname IN ('O''Brien','Müller','Østergaard')")" = 3 ]
check "a composite page per class" [ "$(sql "SELECT COUNT(*) FROM CompositePages")" = 2 ]
check "pages waiting in the job's production queue, one held" \
  [ "$(sql "SELECT CONCAT(COUNT(*),'|',SUM(IsHeld)) FROM PackPages")" = "8|1" ]
rows=$(sql "SELECT COUNT(*) FROM Subjects")
bash "$root/scripts/run-mariadb.sh" release "$data" $$ >/dev/null

# The portraits: distinct 1200 x 1800 JPEGs at 300 dpi.
check "40 distinct portraits" [ "$(md5sum "$lab"/portraits/*.jpg | cut -d' ' -f1 | sort -u | wc -l)" = 40 ]
check "1200 x 1800 at 300 dpi" \
  [ "$(identify -format '%w %h %x %U\n' "$lab"/portraits/*.jpg | sort -u)" = "1200 1800 300 PixelsPerInch" ]
check "the templates" [ "$(cd "$lab/templates" && ls | tr '\n' ' ')" = \
  "ClassBlock.pkg ClassBoard.pkg ClassPage.pkg Portrait5x7.pkg Wallets4.pkg " ]

# The portal over HTTPS with the lab's own CA, the bucket, the printer, the options.
ini=$home/.config/Brevamont/Quenvar.ini
url=$(sed -n 's/^YxoPortalUrl=//p' "$ini")
login="$(sed -n 's/^YxoPortalUsername=//p' "$ini"):$(cat "$lab/portal-secret")"
check "the portal asks for its login" [ "$(curl -s -o /dev/null -w '%{http_code}' --cacert "$lab/certs/ca.crt" \
  "$url/yxo/orders?processing")" = 401 ]
check "the portal serves 30 orders over HTTPS" [ "$(curl -sf --cacert "$lab/certs/ca.crt" -u "$login" \
  "$url/yxo/orders?processing" | grep -c '<Order ')" = 30 ]
check "most orders are of today, some of the days before" [ "$(grep -c "date=\"$(date +%F)T" "$lab/orders.xml")" = 24 ]
check "the portal hands out the bucket's keys" bash -c 'curl -sf --cacert "$1" -u "$3" "$2/yxo/DigitalDeliveryParameters" |
  grep -q "bucket=\"demo-photos\""' _ "$lab/certs/ca.crt" "$url" "$login"
# The connect dialog's seven fields: the database's host, user and name
# (a socket login has no password), the portal's URL, user and password,
# the password among the remembered ones, never in the INI file.
check "the options hold the portal's user" grep -q '^YxoPortalUsername=lab$' "$ini"
check "the portal's password is remembered beside the INI file" \
  grep -qF "\"YxoPortalPassword\":\"$(cat "$lab/portal-secret")\"" "$home/.config/Brevamont/Quenvar-passwords.json"
check "no password in the INI file" bash -c '! grep -qi "password=" "$1"' _ "$ini"
check "the bucket answers" curl -s -o /dev/null "$(sed -n 's/^S3Endpoint=//p' "$ini")"
check "the options name the lab" grep -q '^SQL\\DbName=quenvar_demo$' "$ini"
check "the options name the printer" grep -q '^Printer\\Name=quenvar_test$' "$ini"
check "the options print each page on a paper that holds it" grep -q '^PickBestSize=1$' "$ini"
check "the printer queue accepts jobs" bash -c 'CUPS_SERVER="$1" lpstat -a quenvar_test >/dev/null' _ "$lab/cups/cups.sock"
# A job prints into the queue's file, also where the lab's folder is private
# and the server runs its filters as the printing account.
qpdf --empty "$home/job.pdf"
for _ in 1 2; do CUPS_SERVER=$lab/cups/cups.sock lp -d quenvar_test "$home/job.pdf" >/dev/null; done
# A loaded machine runs the filters slowly: up to a minute.
printed() {
  for _ in $(seq 300); do [ -s "$lab/cups/out/jobs/job-0002.pdf" ] && return 0; sleep 0.2; done
  return 1
}
check "the printer keeps each job as a file of its own" printed
check "each job's file holds the job" cmp -s "$home/job.pdf" "$lab/cups/out/jobs/job-0001.pdf"
# The queue's PPD, where the server keeps it (a folder of its own in /tmp
# when it needs one).
ppd=$(readlink "$lab/cups/server" || echo "$lab/cups")/ppd/quenvar_test.ppd
check "the printer offers the lab's sizes" bash -c 'for size in w360h504 w576h720 WalletSheet; do
  grep -q "^\*PageSize $size/" "$1" || exit 1; done' _ "$ppd"

# A second run reuses everything and changes no file.
before=$(snapshot)
bash "$root/scripts/demo.sh" >"$home/second.log" 2>&1 || { cat "$home/second.log"; exit 1; }
check "a second run reuses every server" [ "$(grep -c '^Using ' "$home/second.log")" = 4 ]
check "a second run changes no file" [ "$before" = "$(snapshot)" ]

# Restarted after its servers stopped, the lab keeps its ports: a program
# still running reaches its portal and bucket again.
ports=$(cat "$lab/portal/port" "$lab/storage/port")
bash "$root/scripts/demo.sh" stop >/dev/null 2>&1
bash "$root/scripts/demo.sh" >"$home/third.log" 2>&1 || { cat "$home/third.log"; exit 1; }
check "a restart keeps the portal's and the bucket's ports" [ "$(cat "$lab/portal/port" "$lab/storage/port")" = "$ports" ]
check "the restarted portal answers on its port" bash -c 'curl -sf --cacert "$1" -u "$3" "$2/yxo/orders?processing" >/dev/null' \
  _ "$lab/certs/ca.crt" "$url" "$login"

# A database of that name that the demo did not make is left alone.
mkdir -p "$home/lab2"
cp -r "$lab/portraits" "$lab/orders.xml" "$lab/lab.sql" "$lab/templates" "$lab/made-by-demo" "$home/lab2/"
check "another lab refuses the database it did not make" \
  bash -c '! QUENVAR_DEMO_DIR="$1" bash "$2/scripts/demo.sh" >/dev/null 2>&1' _ "$home/lab2" "$root"
bash "$root/scripts/run-mariadb.sh" acquire "$data" $$ >/dev/null
check "that database is untouched" [ "$(sql "SELECT COUNT(*) FROM Subjects")" = "$rows" ]
bash "$root/scripts/run-mariadb.sh" release "$data" $$ >/dev/null
cups_server=$(readlink "$lab/cups/server" || true) # a folder of its own, where it needs one
bash "$root/scripts/demo.sh" stop >/dev/null 2>&1
QUENVAR_DEMO_DIR=$home/lab2 bash "$root/scripts/demo.sh" stop >/dev/null 2>&1

# Stopped: no process and no queue is left.
check "stop ends the portal and the bucket" bash -c '! { [ -f "$1" ] && kill -0 "$(cat "$1")"; } 2>/dev/null &&
  ! { [ -f "$2" ] && kill -0 "$(cat "$2")"; } 2>/dev/null' _ "$lab/portal/pid" "$lab/storage/pid"
check "stop ends the printer's server" [ ! -S "$lab/cups/cups.sock" ]
check "stop leaves none of the printer's files outside the lab" bash -c '[ -z "$1" ] || [ ! -e "$1" ]' _ "$cups_server"
check "the database server is not left running" server_stopped

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
