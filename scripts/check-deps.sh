#!/usr/bin/env bash
# Fails when the build read a file (header, library, CMake package file) of a Debian package
# that scripts/deps.sh installs neither by name nor as a dependency of a package it names:
# such a package was installed by hand, and a new machine would fail to build.
#   usage: scripts/check-deps.sh [BUILD_DIR]   (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
b=${1:-build}
[ -f "$b/build.ninja" ] || { echo "check-deps: no $b/build.ninja, build first" >&2; exit 2; }
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT

# Headers from the compilers' dependency records; libraries and CMake files from build.ninja
# (its rule that re-runs CMake lists every CMake file the configure step read).
{
  ninja -C "$b" -t deps | sed -n 's/^ \+\(\/usr\/[^ ]*\)$/\1/p'
  grep -ohE '/usr/(lib|include|share)/[^ :$]+' "$b/build.ninja" || true
} | sort -u >"$t/named"
# dpkg knows a file by the path it shipped, which a symbolic link may hide.
while read -r f; do
  echo "$f"
  if [ -e "$f" ]; then readlink -f "$f"; fi
done <"$t/named" | sort -u >"$t/files"
# "pkg1:amd64, pkg2: /path" -> pkg1, pkg2
{ xargs -a "$t/files" -d '\n' dpkg -S 2>/dev/null || true; } | sed 's/: .*//; s/, /\n/g' | sed 's/:[a-z0-9]*$//' |
  sort -u >"$t/used"

listed=$(sed -n '/^PACKAGES=(/,/^)/p' scripts/deps.sh | sed '1d;$d; s/#.*//' | tr -s ' \t' '\n' | grep -v '^$')
{
  printf '%s\n' $listed
  # shellcheck disable=SC2086
  apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $listed | grep -v '^ ' | sed 's/:[a-z0-9]*$//'
} | sort -u >"$t/closure"

missing=()
while read -r p; do
  # Packages every Debian system has need no listing.
  case "$(dpkg-query -W -f='${Priority} ${Essential}' "$p" 2>/dev/null)" in
  required* | *yes) ;;
  *) missing+=("$p") ;;
  esac
done < <(comm -23 "$t/used" "$t/closure")

if [ ${#missing[@]} -gt 0 ]; then
  echo "check-deps: the build used packages that scripts/deps.sh does not install:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "add them to PACKAGES in scripts/deps.sh" >&2
  exit 1
fi
echo "check-deps: every package the build used is installed by scripts/deps.sh"
