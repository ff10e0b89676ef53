#!/usr/bin/env bash
# Builds a libFuzzer target under AddressSanitizer into build-fuzz/ and runs it on its seeds.
#   ./scripts/fuzz.sh marc|spreadsheet [SECONDS]     (default 600)
# Installs clang when it is missing. Inputs found are kept in build-fuzz/corpus/<target>; a
# finding is written as build-fuzz/crash-* (or leak-*, oom-*, timeout-*) and ends the run.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: fuzz.sh marc|spreadsheet [SECONDS]}
seconds=${2:-600}
case "$target" in
  marc) exe=tests/marc/marc_record_fuzzer; seeds=(tests/data/marc data/marc) ;;
  spreadsheet) exe=tests/listtools/spreadsheet_fuzzer; seeds=(tests/data/spreadsheets) ;;
  *) echo "unknown target: $target (marc or spreadsheet)" >&2; exit 2 ;;
esac

./scripts/deps.sh
if ! command -v clang++ >/dev/null || ! clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a |
    grep -q /; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null
fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
[ -f build-fuzz/build.ninja ] ||
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCANGSHU_FUZZ=ON -DCANGSHU_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link" >/dev/null
cmake --build build-fuzz --target "$(basename "$exe")"

corpus=build-fuzz/corpus/$target
mkdir -p "$corpus"
exec "build-fuzz/$exe" -max_total_time="$seconds" -rss_limit_mb=2560 \
  -artifact_prefix=build-fuzz/ "$corpus" "${seeds[@]}"
