#!/usr/bin/env bash
# The whole backup and the whole restore with its read-back against krvsim paced at the line's speed,
# 38400 7E1 ASCII (settings word 453) with a 5 ms turnaround: a backup, a restore in which nearly every
# setting and all 152 pattern words differ, and the restore back. Goal: under 10 s each.
# Usage: scripts/bench-backup.sh [--rounds N] [--out FILE]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
. "$(dirname "${BASH_SOURCE[0]}")/bench-common.sh"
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
bench_build 4 krvsim krv_bench_backup
bench_work
start_sim 453 --pace --turnaround 5
mkdir -p "$(dirname "$out")"
{
    echo "krvset backup and restore, $(date -u '+%Y-%m-%d %H:%M UTC'), 38400 7E1 ASCII, paced, turnaround 5 ms"
    "$build/bench/krv_bench_backup" --port "$tty" --settings 453 --rounds "$rounds"
} | tee "$out"
median() { grep "label=$1 " "$out" | sed -E 's/.*seconds=([0-9.]+).*/\1/' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo ""
echo "== Summary (median of $rounds rounds, goal < 10 s each)"
echo "  backup:                         $(median backup) s"
echo "  restore, nearly all different:  $(median restore_changed) s"
echo "  restore back:                   $(median restore_back) s"
