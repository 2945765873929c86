#!/usr/bin/env bash
# The trend recorder's benchmarks: the recorder's share of a core at the pass rate of 38400 7E1 ASCII,
# the data log's bytes per channel-hour (a week of 8 channels at 1 s), and the trend window opening a
# day and the week and redrawing on zoom and pan (offscreen, 1280 x 720).
# Usage: scripts/bench-record.sh [--days N] [--out FILE]
# Builds in build-bench (Release), as scripts/bench.sh does. The week's log takes about a minute to fill
# and some 200 MB in a temporary folder.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
. "$(dirname "${BASH_SOURCE[0]}")/bench-common.sh"
days=7
out="$build/bench-record-results.txt"
while [ $# -gt 0 ]; do
    case "$1" in
        --days) days=$2; shift ;;
        --out) out=$2; shift ;;
        *) echo "usage: scripts/bench-record.sh [--days N] [--out FILE]" >&2; exit 2 ;;
    esac
    shift
done
bench_build "$(nproc)" krv_bench_record
bench_work
mkdir -p "$(dirname "$out")"
{
    echo "krvset recorder benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(uname -sr)"
    echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
    QT_QPA_PLATFORM=offscreen "$build/bench/krv_bench_record" --db "$work/log.sqlite" --days "$days" 2>/dev/null
} | tee "$out"
