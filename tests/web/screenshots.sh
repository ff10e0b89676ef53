#!/usr/bin/env bash
# Not a test: draws every page of the web catalogue on the demo library, at 390×844 (a phone)
# and 1280×800, into docs/web/.
#   tests/web/screenshots.sh [BUILD_DIR]   (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
admin=("$build/src/app/cangshu-admin" --home "$work/home" --today 2024-05-10)
"${admin[@]}" init --demo >/dev/null
echo secret-1 | "${admin[@]}" reader-password 00000002
CANGSHU_DATA_DIR=$root "$build/src/app/cangshu-web" --home "$work/home" --listen 127.0.0.1:0 \
  --today 2024-05-10 >"$work/web.out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do grep -q '^cangshu-web: http' "$work/web.out" && break; sleep 0.2; done
url=$(sed -n 's/^cangshu-web: //p' "$work/web.out")
mkdir -p "$root/docs/web"
node "$root/tests/web/browser/screenshots.mjs" "$url" 00000002 secret-1 "$root/docs/web"
ls "$root/docs/web"
