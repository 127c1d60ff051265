#!/usr/bin/env bash
# The run command's private server: reachable through its socket only, with
# no account that logs in by a password, shared by a second start, and
# stopped only when the last user that the run command registered is done.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
. "$here/mariadb-common.sh"
sleep 600 & first=$!
sleep 600 & second=$!
cleanup() {
  kill "$first" "$second" 2>/dev/null || true
  mariadb_stop "$dir"
  rm -rf "$dir"
}
trap cleanup EXIT

failures=0
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
sql() { mariadb --no-defaults --socket="$dir/mysqld.sock" -u"$(id -un)" -N -B -e "$1"; }
refused() { # refused USER PASSWORD [client options...]: the login fails with "Access denied"
  local out
  if out=$(mariadb --no-defaults --socket="$dir/mysqld.sock" -u"$1" -p"$2" "${@:3}" -e 'SELECT 1' 2>&1); then
    return 1
  fi
  grep -q "Access denied" <<<"$out"
}
server_pid() { cat "$dir/mysqld.pid"; }

bash "$here/run-mariadb.sh" acquire "$dir" "$first" >/dev/null
started=$(server_pid)
check "the login user gets in through the socket" test "$(sql 'SELECT 1')" = 1
check "the server listens on no network port" test "$(sql 'SELECT @@skip_networking')" = 1
check "the tests' TCP account does not exist" test "$(sql "SELECT COUNT(*) FROM mysql.global_priv WHERE User='quenvar_test'")" = 0
check "the tests' account and password are refused" refused quenvar_test quenvar_test
check "an anonymous login is refused" refused '' ''
check "the locked system account is refused" refused mariadb.sys ''
# Every account that can log in does so through the socket only: a
# password-based method, where one is declared, holds no usable password.
accounts=$(sql "SELECT CONCAT(User,'@',Host,' ',Priv) FROM mysql.global_priv")
check "no account has a password that logs in" python3 -c '
import json, sys
password_plugins = {"mysql_native_password", "mysql_old_password", "ed25519", "parsec", ""}
bad = []
for line in sys.argv[1].splitlines():
    account, priv = line.split(" ", 1)
    priv = json.loads(priv)
    if priv.get("account_locked"):
        continue
    methods = [priv] + [m for m in priv.get("auth_or", []) if m]
    for m in methods:
        if m.get("plugin", "") in password_plugins and m.get("authentication_string", "") != "invalid":
            bad.append(account)
sys.exit(1 if bad else print("accounts:", ", ".join(l.split(" ")[0] for l in sys.argv[1].splitlines())))
' "$accounts"

bash "$here/run-mariadb.sh" acquire "$dir" "$second" >/dev/null
check "a second start reuses the running server" test "$(server_pid)" = "$started"
bash "$here/run-mariadb.sh" release "$dir" "$second"
check "the second quitting leaves the first its server" test "$(sql 'SELECT 1')" = 1

# A copy that ended without releasing (killed) no longer counts.
bash "$here/run-mariadb.sh" acquire "$dir" "$second" >/dev/null
kill "$second"; wait "$second" 2>/dev/null || true
bash "$here/run-mariadb.sh" release "$dir" "$first"
check "the last copy stops the server it started" bash -c "! kill -0 $started 2>/dev/null"

# A server the run command did not start is never stopped by it.
mariadb_launch "$dir" --skip-networking
outside=$(server_pid)
sleep 600 & third=$!
bash "$here/run-mariadb.sh" acquire "$dir" "$third" >/dev/null
bash "$here/run-mariadb.sh" release "$dir" "$third"
kill "$third" 2>/dev/null || true
check "a server started elsewhere is left running" kill -0 "$outside"

[ "$failures" -eq 0 ]
