#!/usr/bin/env bash
# The Debian package end to end: builds it, checks it with lintian, installs it into this
# machine with apt-get, runs the installed programs as an unprivileged user from a folder
# outside the checkout (so that nothing of the build tree is used and nothing can be written
# under /usr), takes a screenshot of the installed GUI's main window under Xvfb, removes the
# package and checks that the libraries it made are still there. Needs root or sudo.
#   usage: scripts/test-package.sh        (scripts/test.sh runs it last)
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_get() {
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@"
}

passed=0
failed=0
ok() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAILED: $*"
}
expect() { # expect NAME PATTERN -- command...: exit status 0 and output matching PATTERN
  local name=$1 pattern=$2 out
  shift 3
  if out=$("$@" 2>&1) && grep -qE -- "$pattern" <<<"$out"; then ok; else
    fail "$name"
    echo "$out" | head -20
  fi
}

# One run at a time on a machine: another's purge must not pull the package from under this one.
exec 9>/tmp/cangshu-package-test.lock
flock 9

deb=$(./scripts/package.sh)
deb=$(realpath "$deb")
version=$(dpkg-deb -f "$deb" Version)
echo "package: $deb ($version)"

# lintian: no error (the warnings it may give are listed in the README with why).
if tags=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1); then ok; else
  fail "lintian reports an error"
fi
grep -v 'root privileges' <<<"$tags" || true

if dpkg-query -W -f='${Status}' cangshu 2>/dev/null | grep -q "ok installed"; then
  apt_get purge cangshu >/dev/null
fi
apt_get install "$deb" >/dev/null

# Everything below runs as nobody with a bare environment, in a folder of its own.
work=$(mktemp -d /tmp/cangshu-package.XXXXXX)
xvfb_pid=""
gui_pid=""     # the shell that started the GUI
program_pid="" # the GUI itself, as its window names it
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  $SUDO rm -rf "$work"
}
trap cleanup EXIT
userhome=$work/user
mkdir -p "$userhome/run"
chmod 700 "$userhome/run"
$SUDO chown -R nobody "$work"
as_user() {
  (cd "$work" && $SUDO runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$userhome" \
    XDG_RUNTIME_DIR="$userhome/run" LANG=C.UTF-8 ${DISPLAY:+DISPLAY=$DISPLAY} "$@")
}

expect "cangshu --version" "^cangshu $version\$" -- as_user cangshu --version
expect "cangshu-admin --version" "^cangshu-admin $version\$" -- as_user cangshu-admin --version
expect "man page" "lend" -- zgrep -w lend /usr/share/man/man1/cangshu-admin.1.gz
expect "desktop entry" '' -- desktop-file-validate /usr/share/applications/org.cangshu.Cangshu.desktop
expect "AppStream metadata" '' -- appstreamcli validate --no-net \
  /usr/share/metainfo/org.cangshu.Cangshu.metainfo.xml

home=$work/library
expect "init --demo" 'created' -- as_user cangshu-admin --home "$home" init --demo
for f in set_ini/init_ini.ini excel/excel.cab report/bookCode.json skin/SportsOrange.qss \
  help/index.html help/img/main-window.png; do
  [ -s "$home/$f" ] && ok || fail "the new home lacks $f"
done
# A home from an earlier release: its database records no schema version and has none of the
# tables of the lending rankings; the installed program's next start brings it up to date.
db=$home/excel/excel.cab
as_user sqlite3 "$db" "select 'drop trigger \"' || name || '\";' from sqlite_master where type = \
  'trigger' and name like '排行\\_%' escape '\\'" >"$work/old-release.sql"
cat >>"$work/old-release.sql" <<'SQL'
drop table 排行线; drop table 排行成员; drop table 排行计数; drop table 排行月计; drop table 排行变动;
drop table 结构版本;
SQL
as_user sqlite3 "$db" <"$work/old-release.sql" &&
  [ "$(as_user sqlite3 "$db" "select count(*) from sqlite_master where name like '排行%'")" = 0 ] &&
  ok || fail "could not make the home look like an earlier release's"
expect "lend" '书籍借阅成功！' -- as_user cangshu-admin --home "$home" lend --reader 00000008 00000004
expect "return" '借出天数' -- as_user cangshu-admin --home "$home" return --reader 00000008 00000004
[ "$(as_user sqlite3 "$db" "select count(*) from 结构版本")" -ge 1 ] &&
  [ "$(as_user sqlite3 "$db" "select count(*) from 排行线")" -gt 0 ] && ok ||
  fail "the next start did not bring the earlier release's database up to date"

# The web catalogue serves its pages from the installed templates and style sheet.
expect "cangshu-web --version" "^cangshu-web $version\$" -- as_user cangshu-web --version
expect "cangshu-web --help" "^usage: cangshu-web" -- as_user sh -c 'cangshu-web --help 2>/dev/null'
expect "cangshu-web man page" "cangshu_web" -- zgrep -F cangshu_web /usr/share/man/man1/cangshu-web.1.gz
expect "AppStream names cangshu-web" '' -- grep -q '<binary>cangshu-web</binary>' \
  /usr/share/metainfo/org.cangshu.Cangshu.metainfo.xml
as_user cangshu-web --home "$home" --listen 127.0.0.1:0 >"$work/web.out" 2>&1 &
web_shell=$!
for _ in $(seq 100); do grep -q '^cangshu-web: http' "$work/web.out" && break; sleep 0.2; done
web_url=$(sed -n 's/^cangshu-web: //p' "$work/web.out")
expect "web search page" '馆藏查询' -- curl -sf "${web_url}search?q=%E7%BA%A2%E6%A5%BC"
expect "web style sheet" 'font-family' -- curl -sf "${web_url}static/style.css"
# The server runs as nobody below runuser: the cangshu-web among the shell's descendants stops.
descendants() { local c; for c in $(ps -o pid= --ppid "$1"); do echo "$c"; descendants "$c"; done; }
for p in $(descendants "$web_shell"); do
  [ "$(ps -o comm= -p "$p")" = cangshu-web ] && $SUDO kill "$p"
done
wait "$web_shell" 2>/dev/null || true

# The GUI's first start lays out its home in ~/.local/share/cangshu; the operator logs in with
# the pre-filled default password and replaces it at once, and the main window stays.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
export DISPLAY=:$(cat "$work/display")
as_user cangshu >"$work/gui.log" 2>&1 &
gui_pid=$!
window_id=""
window() { # window TITLE_REGEX: waits until such a window shows, gives it the keyboard
  window_id=$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n 1) || return 1
  xdotool windowfocus --sync "$window_id" 2>/dev/null || true
  sleep 0.5
}
if window '^登录$'; then
  program_pid=$(xdotool getwindowpid "$window_id")
  xdotool key Return
  if window '管理员密码修改'; then
    xdotool type --delay 50 61730
    xdotool key Tab
    xdotool type --delay 50 new-pw-1
    xdotool key Tab
    xdotool type --delay 50 new-pw-1
    xdotool key Return
    window '^提示$' && xdotool key Return
    sleep 1
    scrot -o "$PWD/build/package/installed-main-window.png" && ok || fail "screenshot"
    xdotool search --onlyvisible --name '管理员密码修改' >/dev/null && fail "the password window stays"
  else
    fail "no password window after the login"
  fi
else
  fail "the installed GUI shows no login window"
  cat "$work/gui.log"
fi
gui_home=$userhome/.local/share/cangshu
[ -s "$gui_home/excel/excel.cab" ] && [ -s "$gui_home/help/index.html" ] && ok ||
  fail "the GUI's first start made no home in $gui_home"
[ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
wait "$gui_pid" 2>/dev/null || true
program_pid=""

# Nothing was written under /usr: the package's files are unchanged and no file joined them.
expect "installed files unchanged" '' -- dpkg --verify cangshu
diff <(find /usr/share/cangshu -type f | sort) \
  <(dpkg -L cangshu | grep '^/usr/share/cangshu/' | while read -r f; do [ -f "$f" ] && echo "$f"; done | sort) \
  >/dev/null && ok || fail "files appeared in /usr/share/cangshu"

apt_get purge cangshu >/dev/null
[ ! -e /usr/bin/cangshu ] && ok || fail "/usr/bin/cangshu is still there after the purge"
for f in "$home/excel/excel.cab" "$home/set_ini/init_ini.ini" "$gui_home/excel/excel.cab"; do
  [ -s "$f" ] && ok || fail "removing the package took $f"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
