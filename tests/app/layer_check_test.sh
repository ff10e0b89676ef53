#!/usr/bin/env bash
# The layer check passes on the code as it stands and fails on each kind of wrong include.
set -uo pipefail
check=$1
src=$2
"$check" "$src" || { echo "FAIL: the code itself breaks the layers"; exit 1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
status=0
# from-file  included-header  expected (0 allowed, 1 refused)
while read -r from header expected; do
    rm -rf "$tree"/*
    for dir in core listtools report report/ui workstation widgets bibliography readers readers/ui \
        lookup lookup/ui catalogue catalogue/ui circulation circulation/ui queries queries/ui \
        shell shell/ui web app; do
        mkdir -p "$tree/$dir"
        printf 'add_library(cangshu_x)\n' >"$tree/$dir/CMakeLists.txt"
    done
    printf '#include "%s"\n' "$header" >"$tree/$from"
    "$check" "$tree" 2>/dev/null
    got=$?
    if [[ $got != "$expected" ]]; then
        echo "FAIL: $from including $header: exit $got, expected $expected"
        status=1
    fi
done <<'CASES'
core/A.cpp listtools/B.h 1
core/A.cpp workstation/B.h 1
listtools/A.cpp widgets/B.h 1
workstation/A.cpp readers/B.h 1
report/A.cpp listtools/B.h 1
report/ui/A.cpp widgets/B.h 1
report/ui/A.cpp report/B.h 0
widgets/A.cpp readers/B.h 1
widgets/A.cpp listtools/B.h 0
readers/A.cpp widgets/B.h 1
readers/A.cpp report/ui/B.h 1
readers/A.cpp workstation/B.h 0
circulation/A.cpp readers/B.h 0
readers/A.cpp circulation/B.h 1
lookup/A.cpp catalogue/B.h 1
catalogue/A.cpp bibliography/B.h 0
bibliography/A.cpp catalogue/B.h 1
queries/A.cpp shell/B.h 1
shell/A.cpp queries/B.h 0
catalogue/ui/A.cpp queries/ui/B.h 1
catalogue/ui/A.cpp queries/B.h 1
queries/ui/A.cpp catalogue/B.h 0
catalogue/ui/A.cpp lookup/ui/B.h 0
circulation/ui/A.cpp catalogue/ui/B.h 1
catalogue/ui/A.cpp report/ui/B.h 0
readers/ui/A.cpp shell/ui/B.h 1
readers/ui/A.cpp shell/B.h 1
readers/ui/A.cpp workstation/B.h 0
app/A.cpp queries/ui/B.h 0
web/A.cpp circulation/B.h 0
web/A.cpp catalogue/ui/B.h 1
web/A.cpp widgets/B.h 1
CASES
exit $status
