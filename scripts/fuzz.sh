#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each of them; fails on any crash, leak,
# undefined behaviour or broken property the targets check.
#   scripts/fuzz.sh brief            about 20 s per target, all targets side by side
#   scripts/fuzz.sh long [seconds]   each target for the given time (default 300), side by side
#   scripts/fuzz.sh repro TARGET FILE  runs one input again (a crash file from build-fuzz/artifacts)
# The seed inputs under fuzz/corpus/<target> are only read; what the fuzzer learns stays in
# build-fuzz/corpus/<target>, crash inputs land in build-fuzz/artifacts/, logs in build-fuzz/logs/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
targets=(fuzz_check_reply_ascii fuzz_check_reply_rtu fuzz_numeric_entry fuzz_program_file fuzz_settings_file)

mode=${1:-brief}
case "$mode" in
    brief) seconds=20 ;;
    long) seconds=${2:-300} ;;
    repro) ;;
    *)
        echo "usage: $0 brief | long [seconds] | repro TARGET FILE" >&2
        exit 2
        ;;
esac

export CC=${CC:-clang-14} CXX=${CXX:-clang++-14}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRV_FUZZ=ON -DKRV_TESTS=OFF \
    -DKRV_BENCH=OFF >/dev/null
cmake --build "$build" --target krv_fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ "$mode" = repro ]; then
    [ $# -eq 3 ] || { echo "usage: $0 repro TARGET FILE" >&2; exit 2; }
    exec "$build/fuzz/$2" "$3"
fi

mkdir -p "$build/artifacts" "$build/logs"
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t"
    "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "$root/fuzz/corpus/$t" \
        >"$build/logs/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
printf '%-24s %12s %8s %8s  %s\n' target runs seconds corpus result
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then result=ok; else result=FAILED; failed=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$build/logs/$t.log" | tail -1)
    corpus=$(find "$build/corpus/$t" -type f | wc -l)
    printf '%-24s %12s %8s %8s  %s\n' "$t" "${runs:-?}" "${took:-?}" "$corpus" "$result"
    if [ "$result" = FAILED ]; then
        grep -E 'ERROR|SUMMARY|Test unit written|runtime error' "$build/logs/$t.log" | head -5 | sed 's/^/    /'
        echo "    log: $build/logs/$t.log"
    fi
done
exit $failed
