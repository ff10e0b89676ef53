#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Cangshu needs.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang-format
  qt6-base-dev qt6-base-dev-tools qt6-l10n-tools libgl-dev libxkbcommon-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6svg6
  qt6-charts-dev libqt6opengl6-dev qt6-multimedia-dev
  libsqlite3-dev libpq-dev libssl-dev sqlite3
  libzint-dev libxlsxwriter-dev libyaz-dev yaz libfreexl-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql postgresql-client
  fonts-wqy-microhei xvfb xauth poppler-utils qt6-translations-l10n procps e2fsprogs
  iproute2  # a test cuts a network link to the database server
  dpkg-dev lintian help2man appstream desktop-file-utils xdotool scrot  # the Debian package and its test
  libcpp-httplib-dev libkainjow-mustache-dev chromium curl  # the web catalogue and its tests
)

# Node.js with npm runs the browser tests of the web catalogue; a machine that has them
# (from any source) keeps its own.
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser driver of the web tests, at the versions package-lock.json pins (it drives the
# Debian chromium above and downloads no browser of its own).
cd "$(dirname "$0")/../tests/web/browser"
if ! cmp -s package-lock.json node_modules/.package-lock.json 2>/dev/null; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null
fi
