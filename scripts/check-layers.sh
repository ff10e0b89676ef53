#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder above it:
#   core              nothing of ours
#   listtools, report core (report/ui: the engine's own preview and designer)
#   widgets           core, listtools, report (with its preview)
#   <subsystem>/      core, listtools, the report engine, other subsystems' logic
#   <subsystem>/ui/   the above, widgets, report/ui and its own windows; another
#                     subsystem's window is opened through the shell by its key
#                     (catalogue/ui may use lookup/ui's choosers)
#   web               core, listtools, the subsystems' logic (never a window)
#   app               anything
# Usage: check-layers.sh [SRC_DIR] (default: the src/ of this checkout)
set -euo pipefail
cd "${1:-$(dirname "$0")/../src}"

subsystems="shell readers catalogue labels marc circulation queries lookup stocktake"
is_subsystem() { [[ " $subsystems " == *" $1 "* ]]; }

# allowed FROM TO: FROM and TO are "dir" or "dir/ui".
allowed() {
    local from=$1 to=$2 base=${1%/ui}
    [[ $from == "$to" ]] && return 0
    case $to in core) return 0 ;; esac
    case $from in
    core) return 1 ;;
    listtools) return 1 ;;
    report | report/ui) [[ $to == report ]] ;;
    widgets) [[ $to == listtools || $to == report || $to == report/ui ]] ;;
    app) return 0 ;;
    web) [[ $to == listtools ]] || is_subsystem "$to" ;;
    */ui)
        is_subsystem "$base" || return 1
        # The book editor picks among found records with the lookup's choosers (dialogs
        # that return a row, not windows of their own).
        [[ $from == catalogue/ui && $to == lookup/ui ]] && return 0
        [[ $to == listtools || $to == report || $to == report/ui || $to == widgets || $to == "$base" ]] && return 0
        is_subsystem "$to" ;;
    *)
        is_subsystem "$from" || return 1
        [[ $to == listtools || $to == report ]] && return 0
        is_subsystem "$to" ;;
    esac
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
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' .  | sed 's#^\./##')
# The lowest libraries link nothing of ours but core.
for lib in core listtools report; do
    if grep -hE "target_link_libraries\(cangshu_$lib " "$lib/CMakeLists.txt" |
        grep -oE 'cangshu_[a-z_]+' | grep -vxE "cangshu_($lib|core)" >&2; then
        echo "layer check: cangshu_$lib links more than core" >&2
        failed=1
    fi
done
exit $failed
