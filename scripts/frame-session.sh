#!/bin/sh
# Records the frames of a scripted 60 s session against krvsim over a pseudo-terminal (connect, entries,
# a method click, unlock, a program read, one more entry), and compares two such records.
#
#   scripts/frame-session.sh record BUILD_DIR OUT.log [SECONDS]   (BUILD_DIR has krv_frame_session)
#   scripts/frame-session.sh compare BEFORE.log AFTER.log
#
# compare looks at the requests the simulator received ("rx" lines) over the part both runs reached,
# since a run under load makes a few requests more or less in the same time. It exits 1 on the first
# request that differs.
set -eu

usage() {
    sed -n '2,10p' "$0" >&2
    exit 2
}

[ $# -ge 1 ] || usage
case "$1" in
record)
    [ $# -ge 3 ] || usage
    build=$(cd "$2" && pwd)
    src=$(cd "$(dirname "$0")/.." && pwd)
    KRV_SOURCE_DIR=$src KRV_BUILD_DIR=$build QT_QPA_PLATFORM=offscreen \
        "$build/tests/krv_frame_session" "$3" "${4:-60}"
    ;;
compare)
    [ $# -eq 3 ] || usage
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    grep ' rx ' "$2" | sed 's/^.* rx /rx /' >"$tmp/before"
    grep ' rx ' "$3" | sed 's/^.* rx /rx /' >"$tmp/after"
    nb=$(wc -l <"$tmp/before")
    na=$(wc -l <"$tmp/after")
    n=$((nb < na ? nb : na))
    head -n "$n" "$tmp/before" >"$tmp/b"
    head -n "$n" "$tmp/after" >"$tmp/a"
    writes=$(grep -c '^rx [A-Z]* [0-9A-F]* 06 ' "$tmp/a" || true)
    if cmp -s "$tmp/b" "$tmp/a"; then
        echo "identical: the first $n requests of both runs ($writes of them writes; before $nb, after $na in all)"
    else
        line=$(cmp "$tmp/b" "$tmp/a" | sed 's/.* line //')
        echo "differ at request $line of $n (before $nb, after $na in all):"
        echo "  before: $(sed -n "${line}p" "$tmp/b")"
        echo "  after:  $(sed -n "${line}p" "$tmp/a")"
        exit 1
    fi
    ;;
*) usage ;;
esac
