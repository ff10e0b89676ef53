#!/usr/bin/env bash
# Builds the Debian package cangshu_<version>_amd64.deb from the build tree, with CPack: the
# package holds the very binaries that scripts/build.sh built and the tests ran (nothing is
# built twice), installed by the project's own install rules (packaging/CMakeLists.txt).
# Prints the package's path (under build/package/).
#   usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# The changelog and the release notes carry the date of the last commit, so that the same
# tree makes the same package; configuring again takes it up.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH
[ -f build/build.ninja ] && cmake -S . -B build >/dev/null
./scripts/build.sh >&2
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/CPackConfig.cmake)
out=build/package
rm -f "$out"/cangshu_*.deb
(cd build && cpack -G DEB -B "$PWD/package" >&2)
deb="$out/cangshu_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package.sh: $deb was not made" >&2; exit 1; }
echo "$deb"
