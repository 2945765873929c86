#!/usr/bin/env bash
# The plant collector's benchmark: how many stations one line carries with every measured value
# refreshed at least once a second, at 38400 7E1 ASCII, 38400 8E1 RTU and 115200 8N1 RTU, and the
# collector's CPU per station (krvset collect recording every station and publishing to mosquitto).
# Each station is a krvsim paced at the line's speed with a 5 ms turnaround; the stations of a line
# share one pty bus (tests/collect/pty_bus.py).
# Usage: scripts/bench-collect.sh [--seconds S] [--out FILE]    (about six minutes at the default 15 s)
# Builds in build-bench (Release), as scripts/bench.sh does. Needs mosquitto and mosquitto-clients.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
. "$(dirname "${BASH_SOURCE[0]}")/bench-common.sh"
seconds=15
out="$build/bench-collect-results.txt"
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift ;;
        --out) out=$2; shift ;;
        *) echo "usage: scripts/bench-collect.sh [--seconds S] [--out FILE]" >&2; exit 2 ;;
    esac
    shift
done
bench_build 4 krvset krvsim
mkdir -p "$(dirname "$out")"
{
    echo "krvset collect benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(uname -sr)"
    echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
    # Settings words: 453 = 38400 7E1 ASCII, 327 = 38400 8E1 RTU, 355 = 115200 8N1 RTU. The counts
    # bracket the largest that keeps every station's PV within a second.
    python3 "$root/bench/collect_bench.py" --build "$build" --settings 453 --stations 5 6 --seconds "$seconds"
    python3 "$root/bench/collect_bench.py" --build "$build" --settings 327 --stations 7 8 --seconds "$seconds"
    python3 "$root/bench/collect_bench.py" --build "$build" --settings 355 --stations 12 13 --seconds "$seconds"
} | tee "$out"
