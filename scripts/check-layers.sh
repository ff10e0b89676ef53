#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder above it. From low to high:
#   core              nothing of ours
#   listtools, report core (report/ui: the engine's own preview and designer)
#   workstation       core: what the windows share with the main window that makes them
#                     (start-up, operator session, card readers, window factories by key)
#   widgets           core, listtools, report (with its preview)
#   the subsystems, in the order of `subsystems` below, lowest first:
#   <subsystem>/      core, listtools, the report engine, workstation, and the logic of
#                     the subsystems below it
#   <subsystem>/ui/   the above, widgets, report/ui and its own logic and windows; another
#                     subsystem's window is opened by its key (widgets/WindowOpener.h)
#                     (catalogue/ui may use lookup/ui's choosers)
#   web               core, listtools, the report engine, the subsystems' logic (never a window)
#   app               anything
# Usage: check-layers.sh [SRC_DIR] (default: the src/ of this checkout)
set -euo pipefail
cd "${1:-$(dirname "$0")/../src}"

# Lowest first: a subsystem uses only the logic of those before it.
subsystems="bibliography readers marc lookup labels catalogue circulation stocktake queries shell"

# The place of a subsystem in the order (1 = lowest), or nothing.
rank() {
    local i=0 s
    for s in $subsystems; do
        i=$((i + 1))
        [[ $s == "$1" ]] && echo $i && return
    done
}

# allowed FROM TO: FROM and TO are "dir" or "dir/ui".
allowed() {
    local from=$1 to=$2 base=${1%/ui}
    [[ $from == "$to" ]] && return 0
    case $to in core) return 0 ;; esac
    case $from in
    core) return 1 ;;
    listtools | workstation) return 1 ;;
    report | report/ui) [[ $to == report ]] ;;
    widgets) [[ $to == listtools || $to == report || $to == report/ui ]] ;;
    app) return 0 ;;
    web) [[ $to == listtools || $to == report || -n $(rank "$to") ]] ;;
    */ui)
        [[ -n $(rank "$base") ]] || return 1
        # The book editor picks among found records with the lookup's choosers (dialogs
        # that return a row, not windows of their own).
        [[ $from == catalogue/ui && $to == lookup/ui ]] && return 0
        [[ $to == widgets || $to == report/ui || $to == "$base" ]] && return 0
        below "$base" "$to" ;;
    *)
        [[ -n $(rank "$from") ]] || return 1
        below "$from" "$to" ;;
    esac
}

# below FROM TO: TO is a shared library of logic, or the logic of a lower subsystem.
below() {
    [[ $2 == listtools || $2 == report || $2 == workstation ]] && return 0
    local lower
    lower=$(rank "$2")
    [[ -n $lower && $lower -lt $(rank "$1") ]]
}

failed=0
while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    [[ $header == */* ]] || continue # a header beside the file
    dir=${file%/*}
    [[ $dir == */ui/* || $dir == app/* ]] && dir=${dir%/*}
    from=$dir
    to=${header%/*}
    [[ $to == */ui/* ]] && to=${to%/*}
    [[ -d $to ]] || continue # not one of ours
    if ! allowed "$from" "$to"; then
        echo "layer check: $file includes $header ($from may not include $to)" >&2
        failed=1
    fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' . | sed 's#^\./##')
# A folder of src/ that the order does not name has no place in it.
for dir in */; do
    dir=${dir%/}
    case $dir in core | listtools | report | workstation | widgets | web | app) continue ;; esac
    if [[ -z $(rank "$dir") ]]; then
        echo "layer check: src/$dir is not in the order of the subsystems" >&2
        failed=1
    fi
done
# The lowest libraries link nothing of ours but core.
for lib in core listtools report workstation; do
    [[ -f $lib/CMakeLists.txt ]] || continue
    if grep -hE "target_link_libraries\(cangshu_$lib " "$lib/CMakeLists.txt" |
        grep -oE 'cangshu_[a-z_]+' | grep -vxE "cangshu_($lib|core)" >&2; then
        echo "layer check: cangshu_$lib links more than core" >&2
        failed=1
    fi
done
exit $failed
