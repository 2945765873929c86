#!/usr/bin/env bash
# The whole backup and the whole restore with its read-back against krvsim paced at the line's speed,
# 38400 7E1 ASCII (settings word 453) with a 5 ms turnaround: a backup, a restore in which nearly every
# setting and all 152 pattern words differ, and the restore back. Goal: under 10 s each.
# Usage: scripts/bench-backup.sh [--rounds N] [--out FILE]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
rounds=3
out="$build/bench-backup-results.txt"
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) rounds=$2; shift ;;
        --out) out=$2; shift ;;
        *) echo "usage: scripts/bench-backup.sh [--rounds N] [--out FILE]" >&2; exit 2 ;;
    esac
    shift
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DKRV_TESTS=OFF -DKRV_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target krvsim krv_bench_backup >/dev/null
work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
"$build/sim/krvsim" --settings 453 --pace --turnaround 5 --quiet --link "$work/tty" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
mkdir -p "$(dirname "$out")"
{
    echo "krvset backup and restore, $(date -u '+%Y-%m-%d %H:%M UTC'), 38400 7E1 ASCII, paced, turnaround 5 ms"
    "$build/bench/krv_bench_backup" --port "$work/tty" --settings 453 --rounds "$rounds"
} | tee "$out"
median() { grep "label=$1 " "$out" | sed -E 's/.*seconds=([0-9.]+).*/\1/' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo ""
echo "== Summary (median of $rounds rounds, goal < 10 s each)"
echo "  backup:                         $(median backup) s"
echo "  restore, nearly all different:  $(median restore_changed) s"
echo "  restore back:                   $(median restore_back) s"
