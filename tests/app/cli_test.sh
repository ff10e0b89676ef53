#!/usr/bin/env bash
# End-to-end checks of cangshu-admin on SQLite and, with CANGSHU_TEST_PG, on PostgreSQL.
set -u
admin=${1:?path to cangshu-admin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
[ -n "${CANGSHU_TEST_PG:-}" ] || echo "note: CANGSHU_TEST_PG is not set: the PostgreSQL half of" \
  "these checks is left out; they run on SQLite only (scripts/test.sh starts a server and sets it)"

check_lines() { # check_lines NAME EXPECTED_STATUS MIN_LINES -- command...: a message with its reason
  local name=$1 want=$2 lines=$3
  shift 4
  local out status
  out=$("$@" 2>&1)
  status=$?
  if [ "$status" -eq "$want" ] && [ "$(printf '%s\n' "$out" | grep -c .)" -ge "$lines" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name (status $status, wanted $want; at least $lines lines)"
    echo "$out" | head -20
  fi
}

check_rows() { # check_rows NAME EXPECTED_STATUS PATTERN... -- command...: one line per pattern, in order
  local name=$1 want=$2
  shift 2
  local patterns=()
  while [ "$1" != -- ]; do patterns+=("$1"); shift; done
  shift
  local out status lines=() i ok=1
  out=$("$@" 2>&1)
  status=$?
  [ -n "$out" ] && mapfile -t lines <<<"$out"
  { [ "$status" -eq "$want" ] && [ "${#lines[@]}" -eq "${#patterns[@]}" ]; } || ok=0
  for i in "${!patterns[@]}"; do
    grep -qE -- "${patterns[i]}" <<<"${lines[i]:-}" || ok=0
  done
  if [ "$ok" -eq 1 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name (status $status, wanted $want; lines matching: ${patterns[*]})"
    echo "$out" | head -20
  fi
}

check() { # check NAME EXPECTED_STATUS EXPECTED_OUTPUT_PATTERN -- command...
  local name=$1 want=$2 pattern=$3
  shift 4
  local out status
  out=$("$@" 2>&1)
  status=$?
  if [ "$status" -eq "$want" ] && grep -qE -- "$pattern" <<<"$out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name (status $status, wanted $want; pattern '$pattern')"
    echo "$out" | head -20
  fi
}

# drop_library DB: a test library on the server, with the roles that serve it alone.
drop_library() {
  psql "$CANGSHU_TEST_PG" -qc "drop database $1 with (force)" >/dev/null
  for role in cangshu_query_$1 cangshu_app_$1 cangshu_web_$1; do
    psql "$CANGSHU_TEST_PG" -qc "drop role if exists $role" >/dev/null
  done
}

run_suite() { # run_suite LABEL HOME [init options]
  local label=$1 home=$2
  shift 2
  local a=("$admin" --home "$home" --today 2024-05-10)
  check "$label init" 0 'created|excel' -- "${a[@]}" init --demo "$@"
  check "$label init again names what it kept" 0 'exists' -- "${a[@]}" init "$@"
  check "$label startup" 0 "database: $label" -- "${a[@]}" startup
  check "$label startup json" 0 '"remoteOnline":false' -- "${a[@]}" --json startup
  local first second
  first=$("${a[@]}" number reader)
  check "$label number advance" 0 "^$first\$" -- "${a[@]}" number reader --advance
  second=$("${a[@]}" number reader)
  if [ "$first" != "$second" ] && [ -n "$second" ]; then passed=$((passed + 1)); else
    failed=$((failed + 1)); echo "FAILED: $label counter did not advance ($first -> $second)"; fi
  check "$label number bad kind" 2 'book, periodical or reader' -- "${a[@]}" number magazine
  check "$label upgrade" 0 '升级成功！' -- "${a[@]}" upgrade
  check "$label upgrade again" 0 '升级成功！' -- "${a[@]}" upgrade
  check "$label unknown operator" 2 'unknown operator' -- "$admin" --home "$home" --operator nobody number book
  check "$label generate" 0 'books' -- "${a[@]}" generate --books 200 --readers 20 --loans 10 --history 30 --seed 7
}

check "isbn" 0 '^9787536621336$' -- "$admin" isbn 7-5366-2133-1
check "pinyin" 0 '^ZGabc$' -- "$admin" pinyin 中国abc
check "no command" 2 'usage' -- "$admin"
check "init --server with an unreadable CANGSHU_PG" 2 'not a libpq connection string' -- \
  env CANGSHU_PG="host=x password='unclosed" "$admin" --home "$work/unread" init --server
check "bad today" 2 'YYYY-MM-DD' -- "$admin" --today 2024-13-01 isbn x
check "missing home" 3 'INI文件连接错误！' -- "$admin" --home "$work/none" startup
mkdir -p "$work/nodb/set_ini"
printf '[setnet]\nnet=0\n' >"$work/nodb/set_ini/init_ini.ini"
check "missing database file" 3 '数据库连接错误！' -- "$admin" --home "$work/nodb" startup
[ -e "$work/nodb/excel/excel.cab" ] && { failed=$((failed + 1)); echo "FAILED: an empty database was created"; }
mkdir -p "$work/nodb/excel"
: >"$work/nodb/excel/excel.cab"
check "empty database file" 3 '数据库连接错误！' -- "$admin" --home "$work/nodb" startup
[ -s "$work/nodb/excel/excel.cab" ] && { failed=$((failed + 1)); echo "FAILED: the empty database file was written"; }

run_suite sqlite "$work/lite"
for f in set_ini/init_ini.ini excel/excel.cab database photo skin bookpic/x backup report \
  help/index.html; do
  [ -e "$work/lite/$f" ] || { failed=$((failed + 1)); echo "FAILED: home lacks $f"; }
done
# The manual's screenshots arrive as pictures, not as links into the source tree.
pic="$work/lite/help/img/main-window.png"
{ [ -f "$pic" ] && [ ! -L "$pic" ]; } || { failed=$((failed + 1)); echo "FAILED: $pic"; }

if [ -n "${CANGSHU_TEST_PG:-}" ]; then
  db="cli_test_$$"
  psql "$CANGSHU_TEST_PG" -qc "create database $db" >/dev/null
  export CANGSHU_PG="${CANGSHU_TEST_PG/dbname=postgres/dbname=$db}"
  run_suite postgresql "$work/server" --server
  # The home names the workstations' role (the library's own when another library of the
  # server has cangshu_app), not the owner's login it was set up with, and typed SQL through it
  # reaches neither the operators' table nor the stored logins.
  if grep -Eq "^sa=cangshu_app(_$db)?\$" "$work/server/set_ini/init_ini.ini"; then passed=$((passed + 1)); else
    failed=$((failed + 1)); echo "FAILED: init --server left the home on another role"; fi
  # A role init made now logs in over the network with the password it wrote for it (a role
  # that was there before is left to the library, and no password is written).
  ini="$work/server/set_ini/init_ini.ini"
  tcp="host=127.0.0.1 port=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$CANGSHU_TEST_PG") dbname=$db"
  for section in setnet web; do
    role=$(sed -n "/^\[$section\]/,/^\[/s/^sa=//p" "$ini")
    pw=$(sed -n "/^\[$section\]/,/^\[/s/^pw=//p" "$ini")
    [ -n "$pw" ] || continue
    if PGPASSWORD="$pw" psql "$tcp user=$role" -Atc 'select count(*) from "书籍资料"' >/dev/null; then
      passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $role with its password"; fi
  done
  for sql in "select [密码] from [管理员]" "select [密码] from [数据库角色]"; do
    check "postgresql export refuses $sql" 2 '不能读取' -- "$admin" --home "$work/server" export --sql "$sql" --format txt --out "$work/secret.txt"
  done
  drop_library "$db"
fi

# sql_value LABEL HOME SQL: what the statement reads straight from the home's database.
sql_value() {
  if [ "$1" = postgresql ]; then psql "$CANGSHU_PG" -Atc "$3"; else sqlite3 "$2/excel/excel.cab" "$3"; fi
}

# on_both_engines FUNCTION TAG: FUNCTION LABEL HOME [init options] on a SQLite home, then, with a
# test server, on a fresh database of it.
on_both_engines() {
  local run=$1 tag=$2
  "$run" sqlite "$work/$tag-lite"
  if [ -n "${CANGSHU_TEST_PG:-}" ]; then
    local db="cli_${tag}_$$"
    psql "$CANGSHU_TEST_PG" -qc "create database $db" >/dev/null
    CANGSHU_PG="${CANGSHU_TEST_PG/dbname=postgres/dbname=$db}" "$run" postgresql "$work/$tag-server" --server
    drop_library "$db"
  fi
}

# Circulation and reader commands on a fresh demo home of each engine.
run_circulation() { # run_circulation LABEL HOME [init options]
  local label=$1 home=$2
  shift 2
  local a=("$admin" --home "$home" --today 2024-05-10)
  "${a[@]}" init --demo "$@" >/dev/null
  check "$label lend two" 0 '00000003.*应还日期：2024-06-09' -- "${a[@]}" lend --reader 00000003 00000002 00000003
  check "$label lend lost card" 1 '^该读者已经挂失！$' -- "${a[@]}" lend --reader 00000009 00000004
  check "$label lend expired card" 1 '^该读者已经过期！$' -- "${a[@]}" lend --reader 00000010 00000004
  check "$label lend all or nothing" 1 '此书不在馆内或者不允许借出！' -- "${a[@]}" lend --reader 00000008 00000004 00000001
  check "$label lend after refusal" 0 '书籍借阅成功！' -- "${a[@]}" lend --reader 00000008 00000004
  check "$label return with fine" 0 '"total":"1.5"' -- "${a[@]}" --json return --reader 00000002
  check "$label return one" 0 '借出天数：1' -- "${a[@]}" return --reader 00000003 00000003
  check "$label return not held" 1 '此书还没有借出！' -- "${a[@]}" return --reader 00000003 00000004
  check "$label renew" 0 '书籍续借成功！' -- "${a[@]}" renew --reader 00000003 00000002
  check "$label renew used up" 1 '达到续借次数' -- "${a[@]}" renew --reader 00000003 00000002
  check "$label deposit in" 0 '读者押金：12.5' -- "${a[@]}" deposit --reader 00000003 --amount 12.5 --note 测试
  check "$label deposit out" 0 '读者押金：12.4' -- "${a[@]}" deposit --reader 00000003 --amount -0.1
  check "$label deposit bad amount" 1 '^金额输入错误！$' -- "${a[@]}" deposit --reader 00000003 --amount abc
  check "$label fine" 0 '操作成功！' -- "${a[@]}" fine --reader 00000003 --amount 20 --item 红楼梦
  check "$label fine negative" 1 '罚款金额输入错误！' -- "${a[@]}" fine --reader 00000003 --amount -1 --item 红楼梦
  check "$label reader lose" 0 '挂失操作成功！' -- "${a[@]}" reader lose 00000008
  check "$label lend to lost" 1 '该读者已经挂失！' -- "${a[@]}" lend --reader 00000008 00000005
  check "$label reader found" 0 '解挂操作成功！' -- "${a[@]}" reader found 00000008
  if [ "$label" = postgresql ]; then
    # Another session holds the book's row: the lend gives up after the lock timeout.
    psql "$CANGSHU_PG" -qc "begin; update \"书籍资料\" set \"借出次数\"=\"借出次数\" where \"书籍编号\"='00000005'; select pg_sleep(8); commit;" >/dev/null 2>&1 &
    sleep 1
    check "$label lend blocked by a lock" 3 '^数据库忙，请稍后再试！$' -- "${a[@]}" lend --reader 00000008 00000005
    wait
  fi
  check "$label refund with loans" 1 '此读者有书籍未归还，不能删除！' -- "${a[@]}" reader refund 00000003
  check "$label status of nobody" 1 '没有找到该读者' -- "${a[@]}" reader cancel 99999999
  check "$label lend usage" 2 'usage' -- "${a[@]}" lend 00000005
  check "$label withdraw lent" 1 '^此书已经被00000001号读者（.*）借出，请先归还！$' -- "${a[@]}" withdraw --kind book 00000027 --reason 破损
  check "$label withdraw" 0 '^书籍注销成功！$' -- "${a[@]}" withdraw --kind book 00000005 --reason 破损
  check "$label withdraw gone" 1 '^没有找到该书籍编号！$' -- "${a[@]}" withdraw --kind book 00000005 --reason 破损
  check "$label reshelve unknown" 1 '没有找到该注销记录' -- "${a[@]}" reshelve --kind book 999999
  check "$label reshelve usage" 2 'usage' -- "${a[@]}" reshelve --kind book
  check "$label reshelve all" 0 '^1.书籍上架成功！$' -- "${a[@]}" reshelve --kind book --all
  check "$label reshelved" 0 '^0.书籍上架成功！$' -- "${a[@]}" reshelve --kind book --all
  check "$label distribute too many" 1 '此书馆内剩余数量小于发放数量！' -- "${a[@]}" distribute --reader 00000003 00000007=2
  check "$label distribute bad quantity" 1 '发放数量输入错误！' -- "${a[@]}" distribute --reader 00000003 00000007=1.5
  check "$label distribute to lost" 1 '^该读者已经挂失！$' -- "${a[@]}" distribute --reader 00000009 00000007=1
  check "$label distribute by hand" 0 '书籍发放成功！' -- "${a[@]}" distribute --name 来宾 00000007=1
  check "$label distribute none left" 1 '此书馆内剩余数量小于发放数量！' -- "${a[@]}" distribute --name 来宾 00000007=1
  check "$label distribute usage" 2 'usage' -- "${a[@]}" distribute 00000007
  # The day's figures after the desk's work above; a day without activity shows zeros.
  local t=$'\t'
  check "$label today fines" 0 "^今日超期罚款${t}1\.5${t}元$" -- "${a[@]}" today
  check "$label today loss fines" 0 "^今日丢失罚款${t}20${t}元$" -- "${a[@]}" today
  check "$label today quiet day" 0 "^今日超期罚款${t}0\.0${t}元$" -- "$admin" --home "$home" --today 2030-01-01 today
  check "$label today json" 0 '"单位":"元","数量":"20","项目":"今日丢失罚款"' -- "${a[@]}" --json today
  check "$label params show" 0 "^种类条件${t}书籍名称,出版社名,作者信息,标准ISBN$" -- "${a[@]}" params show
  check "$label params page size 0" 1 '^每页显示记录数输入错误！$' -- "${a[@]}" params set 分页记录 0
  check "$label params smuggled kinds" 1 '^书籍种类输入错误！$' -- "${a[@]}" params set 种类条件 "书籍名称) union select [密码] from [管理员] --"
  check "$label params fine" 0 '^保存成功！$' -- "${a[@]}" params set 书籍罚款 0.25
  check "$label params fine three decimals" 1 '^书籍超期罚款金额输入错误！$' -- "${a[@]}" params set 书籍罚款 0.255
  check "$label params fine read back" 0 "^书籍罚款${t}0\.25$" -- "${a[@]}" params show
  check "$label params empty name" 1 '^请输入图书馆名称！$' -- "${a[@]}" params set 图书馆名称 " "
  check "$label params card switch" 0 '"值":"true","参数":"IsOpenCard"' -- bash -c '"$@" params set IsOpenCard true >/dev/null && "$@" --json params show' _ "${a[@]}"
  check "$label params unknown" 2 'unknown parameter' -- "${a[@]}" params set 颜色 红
}

on_both_engines run_circulation circ

# Files in and out: MARC and spreadsheet import, export, printing, barcodes, backup and restore.
run_files() { # run_files LABEL HOME [init options]
  local label=$1 home=$2
  shift 2
  local a=("$admin" --home "$home" --today 2024-05-10)
  local src
  src=$(cd "$(dirname "$0")/../.." && pwd)
  "${a[@]}" init --demo "$@" >/dev/null
  check "$label import-marc" 0 'imported 3 records' -- "${a[@]}" import-marc "$src/data/marc/cnmarc-books.iso" --into book --auto-number --auto-callno
  # Workstations issuing numbers at once: none is handed out twice.
  local i
  for i in $(seq 1 16); do "${a[@]}" number book --advance >"$home/number$i.txt" 2>&1 & done
  for i in 1 2 3 4; do
    "${a[@]}" import-marc "$src/data/marc/cnmarc-books.iso" --into book --auto-number >"$home/marc$i.txt" 2>&1 &
  done
  wait
  check "$label parallel numbers distinct" 0 '^16$' -- bash -c "cat '$home'/number*.txt | sort -u | grep -c ."
  check "$label parallel imports done" 0 '^4$' -- bash -c "cat '$home'/marc*.txt | grep -c 'imported 3 records'"
  "${a[@]}" export --sql "select [书籍编号] from [书籍资料]" --format txt --out "$home/stored.txt" >/dev/null
  check "$label parallel imports share no number" 0 '^0$' -- bash -c "cat '$home'/number*.txt '$home/stored.txt' | tr -d '\\r' | sort | uniq -d | wc -l"
  check "$label import-marc bad target" 2 'usage' -- "${a[@]}" import-marc "$src/data/marc/cnmarc-books.iso" --into shelf
  check "$label import-marc missing file" 2 '^请先预览Marc数据！$' -- "${a[@]}" import-marc "$home/none.iso" --into book
  printf 'not a marc file at all' >"$home/junk.iso"
  check "$label import-marc unreadable file" 2 '文件中没有Marc记录|record 1: ' -- "${a[@]}" import-marc "$home/junk.iso" --into book
  check "$label import-excel unreadable file" 2 '请先打开Excel文件！' -- "${a[@]}" import-excel "$home/junk.iso" --table 书籍预编
  check_lines "$label unreadable spreadsheet names the reason" 2 2 -- "${a[@]}" import-excel "$home/junk.iso" --table 书籍预编
  check "$label export txt" 0 'rows written' -- "${a[@]}" export --sql "select [书籍编号],[书籍名称] from [书籍资料] where [书籍名称]='红楼梦'" --format txt --out "$home/o.txt"
  check "$label exported text" 0 '红楼梦' -- cat "$home/o.txt"
  check "$label export xlsx" 0 'rows written' -- "${a[@]}" export --table 读者资料 --format xlsx --out "$home/r.xlsx"
  check "$label import-excel" 0 '10 rows' -- "${a[@]}" import-excel "$home/r.xlsx" --table 书籍预编
  if [ "$label" = sqlite ]; then
    # The last row (ID 1) overflows in abs(): the export fails after the first rows, no file is left.
    check "$label export read error" 3 'overflow' -- "${a[@]}" export --sql "select abs([ID] - 9223372036854775807 - 2) from [书籍资料] order by [ID] desc" --format txt --out "$home/overflow.txt"
    [ -e "$home/overflow.txt" ] && { failed=$((failed + 1)); echo "FAILED: $label export left a file after a read error"; }
    check "$label print read error" 3 'overflow' -- "${a[@]}" print --template READER --sql "select abs([ID] - 9223372036854775807 - 2) as [读者编号] from [书籍资料] order by [ID] desc" --pdf "$home/overflow.pdf"
    [ -e "$home/overflow.pdf" ] && { failed=$((failed + 1)); echo "FAILED: $label print left a file after a read error"; }
  fi
  check "$label export refuses writes" 2 'SELECT' -- "${a[@]}" export --sql "delete from [书籍资料]" --format htm --out "$home/x.htm"
  check "$label export bad table" 2 '^no such table: nosuch$' -- "${a[@]}" export --table nosuch --format txt --out "$home/x.txt"
  check "$label print labels" 0 'pages written' -- "${a[@]}" print --template bookCode --table 书籍资料 --pdf "$home/labels.pdf"
  check "$label print card" 0 'pages written' -- "${a[@]}" print --template READER --sql "select * from [读者资料] where [读者编号]='00000001'" --pdf "$home/card.pdf"
  check "$label print unknown template" 2 '找不到报表模板文件' -- "${a[@]}" print --template nosuch --table 书籍资料 --pdf "$home/n.pdf"
  check "$label barcodes" 0 '5 barcodes' -- "${a[@]}" barcodes generate --width 8 --start 1 --count 5 --prefix A --top 藏书
  check "$label barcodes bad width" 2 '^条码宽度输入错误！$' -- "${a[@]}" barcodes generate --width x --start 1 --count 5
  check "$label barcodes clear" 0 '数据清空完毕！' -- "${a[@]}" barcodes clear
  mkfifo "$home/pipe"
  check "$label export refuses a device" 3 '不是普通文件' -- "${a[@]}" export --table 读者资料 --format txt --out "$home/pipe"
  [ -p "$home/pipe" ] && [ -z "$(ls -A "$home" | grep '\.part$')" ] && passed=$((passed + 1)) ||
    { failed=$((failed + 1)); echo "FAILED: $label export replaced the pipe or left a part file"; }
  local file out status
  out=$("${a[@]}" backup 2>&1)
  status=$?
  file="$home/backup/2024-05-10.$([ "$label" = sqlite ] && echo sqlite || echo dump)"
  if [ "$status" -eq 0 ] && [ "$out" = "$file" ] && is_backup "$file"; then passed=$((passed + 1)); else
    failed=$((failed + 1)); echo "FAILED: $label backup (status $status, printed '$out')"; fi
  "${a[@]}" lend --reader 00000008 00000004 >/dev/null
  check "$label restore" 0 '^还原成功！$' -- "${a[@]}" restore "$file"
  [ -n "$(ls "$home/backup" | grep '^2024-05-10-before-restore-')" ] && passed=$((passed + 1)) ||
    { failed=$((failed + 1)); echo "FAILED: $label restore kept no copy of what it replaced"; }
  check "$label restored state" 0 '00000004' -- "${a[@]}" lend --reader 00000008 00000004
  check "$label restore refuses other files" 2 '^不是本系统的备份文件！$' -- "${a[@]}" restore "$home/o.txt"
  kill_backups "$label" "$home" "$file"
}

# is_backup FILE: a whole SQLite file or custom-format dump.
is_backup() {
  local head
  head=$(head -c 15 "$1" 2>/dev/null | tr -d '\000')
  [ "$head" = "SQLite format 3" ] || [ "${head:0:5}" = PGDMP ]
}

# A backup killed at any moment leaves the day's earlier backup whole; on PostgreSQL the
# killed backup's pg_dump ends with it.
kill_backups() { # kill_backups LABEL HOME FILE
  local label=$1 home=$2 file=$3 i pid child state lost=0 orphans=0
  local a=("$admin" --home "$home" --today 2024-05-10)
  "${a[@]}" generate --books 20000 --readers 10 --loans 0 --history 0 >/dev/null
  for i in $(seq 1 12); do
    "${a[@]}" backup >/dev/null 2>&1 &
    pid=$!
    sleep "0.$((RANDOM % 40))"
    child=$(pgrep -P "$pid" pg_dump || true)
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    is_backup "$file" || lost=$((lost + 1))
    if [ -n "$child" ]; then
      sleep 0.5
      # A dead child may stay a zombie where nothing reaps orphans: only a live one counts.
      state=$(ps -o stat= -p "$child" 2>/dev/null)
      [ -n "$state" ] && [ "${state:0:1}" != Z ] && { orphans=$((orphans + 1)); kill -9 "$child"; }
    fi
  done
  if [ "$lost" -eq 0 ] && [ "$orphans" -eq 0 ]; then passed=$((passed + 1)); else
    failed=$((failed + 1)); echo "FAILED: $label killed backups: $lost lost the file, $orphans left pg_dump running"; fi
  # The next backup replaces any leftover part file and leaves a whole backup.
  check "$label backup after kills" 0 "^$file\$" -- "${a[@]}" backup
  [ -e "$file.part" ] && { failed=$((failed + 1)); echo "FAILED: $label part file left behind"; }
}

on_both_engines run_files files

# Reservations and overdue loans on a demo home: the lists as the windows show them.
run_reservations() { # run_reservations LABEL HOME [init options]
  local label=$1 home=$2
  shift 2
  local a=("$admin" --home "$home" --today 2024-05-10) t=$'\t'
  "${a[@]}" init --demo "$@" >/dev/null
  check "$label reservations" 0 "^00000003${t}.*${t}平凡的世界${t}" -- "${a[@]}" reservations
  check "$label reservations header" 0 "^读者编号${t}读者姓名${t}联系电话${t}书籍编号${t}书籍名称" -- "${a[@]}" reservations
  check "$label return requests" 0 '^申请归还记录$' -- "${a[@]}" reservations
  check "$label reservations json" 0 '"列表":"读者预定记录"' -- "${a[@]}" --json reservations
  check "$label reservations usage" 2 'usage' -- "${a[@]}" reservations now
  # The reservation ends on 2024-05-17 and holds its copy (00000012) that day; the day after,
  # --expire lists no reservation and the copy is back on the shelf.
  local copy="select \"在馆状态\" from \"书籍资料\" where \"书籍编号\"='00000012'"
  check_rows "$label reservation on its last day" 0 '^读者预定记录$' "^读者编号${t}" \
    "^00000003${t}李娜${t}13800010003${t}第一部${t}平凡的世界${t}I24${t}2024-05-10${t}2024-05-17$" \
    '^$' '^申请归还记录$' "^读者编号${t}" -- "$admin" --home "$home" --today 2024-05-17 reservations --expire
  check "$label reserved copy on its last day" 0 '^已被预定$' -- sql_value "$label" "$home" "$copy"
  check_rows "$label reservations expired" 0 '^读者预定记录$' "^读者编号${t}" '^$' '^申请归还记录$' \
    "^读者编号${t}" -- "$admin" --home "$home" --today 2024-05-18 reservations --expire
  check "$label expired reservation's copy on the shelf" 0 '^在馆$' -- sql_value "$label" "$home" "$copy"
  check_rows "$label overdue books" 0 "^读者编号${t}读者姓名${t}读者类型${t}书籍编号${t}书籍名称${t}" \
    "^00000002${t}王芳${t}学生${t}00000006${t}呐喊${t}" \
    "^00000004${t}刘洋${t}学生${t}00000028${t}数据结构（C语言版）${t}" -- "${a[@]}" overdue --kind book
  check "$label overdue periodicals" 0 "^读者编号${t}读者姓名${t}读者类型${t}期刊编号${t}期刊名称${t}中图分类" -- "${a[@]}" overdue --kind periodical
  check "$label overdue usage" 2 'usage' -- "${a[@]}" overdue --kind av
}

on_both_engines run_reservations resv

# Rankings and classification statistics on a fresh demo home of each engine.
run_statistics() { # run_statistics LABEL HOME [init options]
  local label=$1 home=$2
  shift 2
  local a=("$admin" --home "$home" --today 2024-05-10)
  "${a[@]}" init --demo "$@" >/dev/null
  local t=$'\t'
  check "$label rank header" 0 $'^书籍名称\t借出次数\tISBN\t作者信息\t分类号' -- "${a[@]}" rank books
  check "$label rank types" 0 $'^学生\t7$' -- "${a[@]}" rank types
  # Of the four returns, 王芳's on 2024-03-01 and 李娜's on 2024-03-31 fall in March: both ends count.
  check_rows "$label rank period" 0 "^李娜${t}1${t}学生${t}数学学院$" "^王芳${t}1${t}学生${t}文学院$" -- \
    bash -c '"$@" | tail -n +2 | LC_ALL=C sort' _ "${a[@]}" rank readers --from 2024-03-01 --to 2024-03-31
  check "$label rank bad top" 2 'whole number' -- "${a[@]}" rank books --top abc
  check "$label rank half period" 2 'go together' -- "${a[@]}" rank books --from 2024-01-01
  check "$label classstats by column" 0 $'^出版社名\t总价格\t总数量\t借出次数$' -- "${a[@]}" classstats books --by 出版社名
  check "$label classstats by caption" 0 '"读者类型":"学生"' -- "${a[@]}" --json classstats readers --by 按读者类型统计
  check "$label classstats unknown column" 2 'one of' -- "${a[@]}" classstats books --by 密码
  check "$label classstats classes" 0 $'^I-文学\t17\t18\t56.25\t614.1\t16\t2$' -- "${a[@]}" classstats classes
  # Every lent copy of the demo was lent once; lent three and two times, 骆驼祥子 and 边城 lead.
  check "$label lend for the ranking" 0 '书籍借阅成功！' -- "${a[@]}" lend --reader 00000003 00000007 00000010
  check "$label return for the ranking" 0 '00000007' -- "${a[@]}" return --reader 00000003 00000007
  check "$label lend again for the ranking" 0 '书籍借阅成功！' -- "${a[@]}" lend --reader 00000003 00000007
  check_rows "$label rank top" 0 "^书籍名称${t}借出次数${t}" "^骆驼祥子${t}3${t}" "^边城${t}2${t}" -- \
    "${a[@]}" rank books --top 2
}

on_both_engines run_statistics stats

# A periodical and an audio-visual loan end to end; the items go straight into the library.
run_kinds() { # run_kinds LABEL HOME [init options]
  local label=$1 home=$2
  shift 2
  local a=("$admin" --home "$home" --today 2024-05-10)
  "${a[@]}" init --demo "$@" >/dev/null
  local items='insert into "期刊资料" ("期刊编号","期刊名称","在馆状态","馆内剩余","馆藏总量","借出次数") values ('"'Q0001','半月谈','在馆',1,1,0)"';
    insert into "音像制品" ("编号","名称","在馆状态","剩余数量","总数量","借出次数") values ('"'YX01','民乐精选','在馆',1,1,0)"
  if [ "$label" = postgresql ]; then psql "$CANGSHU_PG" -qc "$items" >/dev/null; else sqlite3 "$home/excel/excel.cab" "$items"; fi
  check "$label lend periodical" 0 'Q0001.*应还日期：2024-' -- "${a[@]}" lend --kind periodical --reader 00000003 Q0001
  check "$label lend periodical again" 1 '此期刊不在馆内！' -- "${a[@]}" lend --kind periodical --reader 00000004 Q0001
  check "$label lend periodical as book" 1 '没有找到该书籍编号！' -- "${a[@]}" lend --reader 00000004 Q0001
  check "$label renew periodical" 0 '期刊续借成功！' -- "${a[@]}" renew --kind periodical --reader 00000003 Q0001
  check "$label renew av refused" 2 'usage' -- "${a[@]}" renew --kind av --reader 00000003 YX01
  check "$label lend bad kind" 2 'usage' -- "${a[@]}" lend --kind magazine --reader 00000003 YX01
  check "$label lend av" 0 'YX01.*应还日期：2027-02-04' -- "${a[@]}" lend --kind av --reader 00000003 YX01
  check "$label lend av again" 1 '^不在馆内！$' -- "${a[@]}" lend --kind av --reader 00000004 YX01
  check "$label return periodical" 0 '期刊归还成功！' -- "${a[@]}" return --kind periodical --reader 00000003
  check "$label return av late" 0 '"overdue":"25".*"total":"0"' -- "$admin" --home "$home" --today 2027-03-01 --json return --kind av --reader 00000003 YX01
  check "$label return av not held" 1 '该读者还未借阅音像资料物品！' -- "${a[@]}" return --kind av --reader 00000003
  check "$label lend av after return" 0 '借阅成功！' -- "${a[@]}" lend --kind av --reader 00000004 YX01
}

on_both_engines run_kinds kinds

# A stocktake of the ground floor's stacks of the demo library, end to end.
run_stocktake() { # run_stocktake LABEL HOME [init options]
  local label=$1 home=$2
  shift 2
  local a=("$admin" --home "$home" --today 2024-05-10) t=$'\t' id
  "${a[@]}" init --demo "$@" >/dev/null
  check "$label stocktake usage" 2 'usage: stocktake' -- "${a[@]}" stocktake open
  check "$label stocktake bad kind" 2 'usage' -- "${a[@]}" stocktake open --name x --kind map
  check "$label stocktake nothing in scope" 1 '^清点范围内没有馆藏！$' -- "${a[@]}" stocktake open --name x --location 西区分馆
  check "$label stocktake unknown" 1 '^没有找到该清点！$' -- "${a[@]}" stocktake report 99
  id=$("${a[@]}" stocktake open --name 一楼清点 --shelf 一楼书库)
  check "$label stocktake open json" 0 '"expected":32' -- "${a[@]}" --json stocktake open --name 全馆
  check_rows "$label stocktake scan" 0 "^00000002${t}已清点${t}红楼梦" \
    "^00000001${t}借出未还${t}红楼梦${t}读者：00000002 王芳$" "^ZZZ${t}无此编号" \
    "^00000020${t}位置不符${t}史记${t}总馆 / 二楼阅览室$" "^00000002${t}已清点过" -- \
    bash -c 'printf "00000002\n\n00000001\nZZZ\n00000020\n00000002\n" | "$@"' _ "${a[@]}" stocktake scan "$id"
  printf '\xEF\xBB\xBF00000003\r\n\r\n  00000004 \r\nQQQ' >"$work/$label-collector.txt"
  check_rows "$label stocktake load" 0 "^1${t}00000003${t}已清点" "^3${t}00000004${t}已清点" \
    "^4${t}QQQ${t}无此编号" '^采集器数据导入成功！共3条，清点2册。$' -- \
    "${a[@]}" stocktake load "$id" "$work/$label-collector.txt"
  printf '00000005\n%0100d\n' 0 >"$work/$label-bad.txt"
  check "$label stocktake bad line" 2 '^第2行：超过50个字符$' -- "${a[@]}" stocktake load "$id" "$work/$label-bad.txt"
  if [ "$(sql_value "$label" "$home" "select \"已清点数\" || '/' || \"扫描次数\" from \"馆藏清点\" where \"清点名称\"='一楼清点'")" = 4/8 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); echo "FAILED: $label the bad file changed the stocktake"
  fi
  check_rows "$label stocktake missing" 0 "^类别${t}编号${t}名称" "^书籍${t}00000005${t}三国演义${t}I24${t}总馆${t}一楼书库${t}39\.5${t}1${t}0${t}1${t}39\.5${t}$" -- \
    bash -c '"$@" | head -2' _ "${a[@]}" stocktake report "$id" --list missing
  check "$label stocktake lent json" 0 '"读者编号":"00000002"' -- "${a[@]}" --json stocktake report "$id" --list lent
  check "$label stocktake summary" 0 "^存放位置${t}一楼书库${t}19${t}4${t}2${t}14${t}" -- "${a[@]}" stocktake report "$id"
  check "$label stocktake settle lent" 1 '^此书已经被00000002号读者（王芳）借出，请先归还！$' -- "${a[@]}" stocktake settle "$id" 00000006
  check "$label stocktake settle found" 1 '^00000003：已经清点到，不能注销！$' -- "${a[@]}" stocktake settle "$id" 00000003
  check "$label stocktake settle" 0 '^清点未见馆藏注销成功！共注销2条。$' -- "${a[@]}" stocktake settle "$id" 00000005 00000007
  check "$label stocktake settled listed" 0 "00000007.*${t}已注销$" -- "${a[@]}" stocktake report "$id" --list missing
  check "$label stocktake close" 0 '^清点已经结束！$' -- "${a[@]}" stocktake close "$id"
  check "$label stocktake close again" 1 '^此次清点已经结束，不能再修改！$' -- "${a[@]}" stocktake close "$id"
  check "$label stocktake scan closed" 1 '此次清点已经结束' -- bash -c 'echo 00000008 | "$@"' _ "${a[@]}" stocktake scan "$id"
  check "$label stocktake load closed" 1 '^此次清点已经结束，不能再修改！$' -- "${a[@]}" stocktake load "$id" "$work/$label-collector.txt"
}

on_both_engines run_stocktake stock

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
