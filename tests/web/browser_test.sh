#!/usr/bin/env bash
# The readers' web catalogue in Chromium against cangshu-web on a demo library, then the desk's
# side through cangshu-admin: on SQLite and, with CANGSHU_TEST_PG, on PostgreSQL.
#   browser_test.sh CANGSHU_ADMIN CANGSHU_WEB
set -u
admin=${1:?path to cangshu-admin}
webprog=${2:?path to cangshu-web}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
web_pid=
cleanup() {
  [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null && wait "$web_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
passed=0
failed=0

command -v node >/dev/null && [ -x "${CHROMIUM:-/usr/bin/chromium}" ] &&
  [ -d "$here/browser/node_modules/puppeteer-core" ] ||
  { echo "FAILED: node, chromium or puppeteer-core missing (run scripts/deps.sh)"; exit 1; }

ok() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*"; }

# Starts cangshu-web on a free port of the loopback; sets $url.
start_web() {
  local home=$1
  "$webprog" --home "$home" --listen 127.0.0.1:0 --today 2024-05-10 >"$work/web.out" 2>&1 &
  web_pid=$!
  url=
  for _ in $(seq 1 150); do
    url=$(sed -n 's/^cangshu-web: \(http:[^ ]*\)$/\1/p' "$work/web.out")
    [ -n "$url" ] && return 0
    kill -0 "$web_pid" 2>/dev/null || break
    sleep 0.2
  done
  cat "$work/web.out"
  return 1
}

stop_web() {
  kill "$web_pid" 2>/dev/null
  wait "$web_pid" 2>/dev/null
  local status=$?
  web_pid=
  # Stopped by SIGTERM, it ends cleanly.
  [ "$status" -eq 0 ] && ok || fail "$1: cangshu-web ended with status $status"
}

run_suite() { # run_suite LABEL HOME [init options]
  local label=$1 home=$2
  shift 2
  local a=("$admin" --home "$home" --today 2024-05-10)
  "${a[@]}" init --demo "$@" >"$work/init.out" 2>&1 || { fail "$label init"; cat "$work/init.out"; return; }
  # On the server the web catalogue logs in as its own role, with only the rights it needs: a
  # new library's init makes the library's web role and names it in the configuration.
  if [ "$label" = postgresql ]; then
    if grep -q '^sa=cangshu_web' "$home/set_ini/init_ini.ini"; then ok; else fail "$label init named no web role"; fi
  fi
  # 王芳 (00000002) holds two loans; 赵磊 (00000007) is another reader.
  if echo "secret-1" | "${a[@]}" reader-password 00000002; then ok; else fail "$label reader-password"; fi
  if echo "short" | "${a[@]}" reader-password 00000002 2>/dev/null; then
    fail "$label a short password is refused"; else ok; fi
  start_web "$home" || { fail "$label cangshu-web did not start"; return; }

  local out
  if out=$(FAILURE_SHOT="$work/$label-failure.png" node "$here/browser/walk.mjs" "$url" 00000002 secret-1 西游 2>&1); then
    ok
  else
    fail "$label browser walk: $out"
    stop_web "$label"
    return
  fi
  stop_web "$label"
  local book
  book=$(sed -n 's/.*"reserved":"\([^"]*\)".*/\1/p' <<<"$out")

  # The desk: the reservation and the return request are listed, another reader is refused
  # the reserved copy, its reader gets it and the reservation is gone.
  local listed
  listed=$("${a[@]}" reservations)
  if grep -q "00000002.*西游记" <<<"$listed"; then ok; else fail "$label reservation not listed: $listed"; fi
  if grep -q "申请\|00000002" <<<"$listed" && [ "$(grep -c 00000002 <<<"$listed")" -ge 2 ]; then ok; else
    fail "$label return request not listed: $listed"; fi
  if "${a[@]}" lend --reader 00000007 "$book" >"$work/lend.out" 2>&1; then
    fail "$label another reader was lent the reserved copy"; else
    grep -q "预定" "$work/lend.out" && ok || fail "$label refusal: $(cat "$work/lend.out")"; fi
  if "${a[@]}" lend --reader 00000002 "$book" >"$work/lend.out" 2>&1; then ok; else
    fail "$label the reserver was not lent the copy: $(cat "$work/lend.out")"; fi
  listed=$("${a[@]}" reservations)
  if grep -q "00000002.*西游记" <<<"$listed"; then fail "$label the reservation stayed: $listed"; else ok; fi
}

run_suite sqlite "$work/local"
if [ -n "${CANGSHU_TEST_PG:-}" ]; then
  db="cangshu_web_$$"
  psql "$CANGSHU_TEST_PG" -qc "create database $db" >/dev/null
  export CANGSHU_PG="${CANGSHU_TEST_PG/dbname=postgres/dbname=$db}"
  run_suite postgresql "$work/server" --server
  psql "$CANGSHU_TEST_PG" -qc "drop database $db with (force)" >/dev/null
  for role in cangshu_query_$db cangshu_app_$db cangshu_web_$db; do
    psql "$CANGSHU_TEST_PG" -qc "drop role if exists $role" >/dev/null
  done
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
