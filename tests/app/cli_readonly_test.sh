#!/usr/bin/env bash
# cangshu-admin on a database file that cannot be written: a connection error. Exits 77, which
# ctest reports as a skip, with the reason when no read-only file can be made here.
set -u
admin=${1:?path to cangshu-admin}
work=$(mktemp -d)
db="$work/ro/excel/excel.cab"
trap 'chattr -i "$db" 2>/dev/null; rm -rf "$work"' EXIT
"$admin" --home "$work/ro" init >/dev/null || { echo "FAILED: init"; exit 1; }
# Immutable works for root too; the permission bits for everyone else.
why=
if [ "$(id -u)" -eq 0 ]; then why=$(chattr +i "$db" 2>&1); else chmod a-w "$db"; fi
if [ -w "$db" ]; then
  echo "SKIPPED: cannot make a read-only file here: chattr +i failed (${why:-no reason given})" \
    "and the permission bits do not bind this user"
  exit 77
fi
out=$("$admin" --home "$work/ro" startup 2>&1)
status=$?
if [ "$status" -eq 3 ] && grep -q '数据库连接错误！' <<<"$out"; then
  echo "read-only database: passed"
  exit 0
fi
echo "FAILED: read-only database (status $status, wanted 3 and 数据库连接错误！)"
echo "$out" | head -20
exit 1
