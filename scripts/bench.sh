#!/usr/bin/env bash
# Runs every benchmark of krvset against the simulator krvsim on pseudo-terminals and prints a summary:
#   1. the poll cycle against the line's limit (krvsim pacing every byte at the baud rate):
#      38400 7E1 ASCII, 38400 8E1 RTU, 115200 8N1 RTU
#   2. the master's own time from the last reply byte taken to the next request put (unpaced), and the
#      system calls per transaction (counted)
#   3. the same reads by peer masters in the same run: libmodbus, pymodbus (ASCII, RTU), mbpoll;
#      paced and unpaced
#   4. the program itself under xvfb-run: start-up to the main window shown, CPU per 1,000
#      transactions and share of one core while polling, the window's widget paints per transaction
#      (counted), peak resident memory
#   5. the traffic monitor: its cost per transaction with its window closed and open, and the program
#      polling at 38400 with the monitor window open and closed in turns
# Usage: scripts/bench.sh [--long] [--turnaround MS] [--out FILE]
#   --long          five times as many transactions (about a quarter of an hour)
#   --turnaround    the controller's pause before each reply in the paced runs (5 ms)
#   --out           where the full log goes (build-bench/bench-results.txt)
# Builds in build-bench (Release). Needs krvsim's and the peers' packages: scripts/install-deps.sh test.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
. "$(dirname "${BASH_SOURCE[0]}")/bench-common.sh"
scale=1
turnaround=5
out="$build/bench-results.txt"
while [ $# -gt 0 ]; do
    case "$1" in
        --long) scale=5 ;;
        --turnaround) turnaround=$2; shift ;;
        --out) out=$2; shift ;;
        *) echo "usage: scripts/bench.sh [--long] [--turnaround MS] [--out FILE]" >&2; exit 2 ;;
    esac
    shift
done

bench_build 4 krvsim krv_bench_poll krv_bench_app krv_bench_libmodbus krv_bench_monitor krv_bench_pty_floor

poll="$build/bench/krv_bench_poll"
app="$build/bench/krv_bench_app"
monitor="$build/bench/krv_bench_monitor"
libmodbus="$build/bench/krv_bench_libmodbus"
pymodbus="$root/bench/pymodbus_poll.py"
mbpoll_rate="$root/bench/mbpoll_rate.py"

bench_work
results="$work/results"
: >"$results"
mkdir -p "$(dirname "$out")"
: >"$out"

# stop_sim_log: stop_sim, then krvsim's closing lines (its counts, the master's turnaround) into the log.
stop_sim_log() {
    stop_sim
    grep -h "stopped\|master turnaround" "$work/sim.err" >>"$out" || true
}
# sim_gap TAG: krvsim's own measure of the master's turnaround at the pty (the last reply byte it wrote
# to the first request byte it read), kept under TAG; after stop_sim_log.
sim_gap() {
    local line
    line=$(grep -h "master turnaround" "$work/sim.err" | tail -1)
    [ -n "$line" ] || return 0
    echo "$line" | sed -E 's/.*: ([0-9]+) gaps, median ([0-9.]+) us, p99 ([0-9.]+) us, max ([0-9.]+) us.*/RESULT tag='"$1"' gaps=\1 pty_gap_median_us=\2 pty_gap_p99_us=\3 pty_gap_max_us=\4/' >>"$results"
}

# run TAG COMMAND...: runs a benchmark program, logs its output, keeps its RESULT lines under TAG.
run() {
    local tag=$1
    shift
    echo "\$ $*" >>"$out"
    local text rc=0
    text=$("$@" 2>>"$out") || rc=$?
    echo "$text" | grep -v '^RESULT' | tee -a "$out"
    echo "$text" | grep '^RESULT' | sed "s/^RESULT /RESULT tag=$tag /" >>"$results"
    [ $rc -eq 0 ] || say "  (exit status $rc)"
    sleep 0.3  # the far end sees the port closed before the next master opens it
}

# errors TAG: " (N errors)" when the runs under TAG had failed reads, else nothing.
errors() {
    local n
    n=$(grep "^RESULT tag=$1 " "$results" | tr ' ' '\n' | sed -n 's/^errors=//p' | awk '{ s += $1 } END { print s + 0 }')
    [ "$n" = 0 ] || echo " ($n errors)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
pct() { awk -v a="$1" 'BEGIN { if (a == "-") print "-"; else printf "%.1f %%", 100 * a }'; }

say "krvset benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
say "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(uname -sr)"
say "turnaround ${turnaround} ms in the paced runs; scale $scale; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
say ""

# 1. Wire-time limit. The pseudo-terminal carries 8N1 whatever the link bar asks for; krvsim paces by
# its own settings word, so the line's timing is that of the word.
say "== 1. Poll cycle against the line's limit (krvsim --pace --turnaround $turnaround)"
for setup in "453 700 7e1" "327 1400 8e1" "355 2800 115k"; do
    # shellcheck disable=SC2086  # a setup's words are its fields
    set -- $setup
    start_sim "$1" --pace --turnaround "$turnaround"
    run "wire_$3" "$poll" --port "$tty" --settings "$1" --transactions $(($2 * scale)) --turnaround "$turnaround"
    stop_sim_log
done

# 2. Master overhead, unpaced; with the live and parameter decoders writing to a record window.
say ""
say "== 2. Master overhead, unpaced (krvsim at full speed)"
for setup in "453 ascii" "323 rtu"; do
    # shellcheck disable=SC2086  # a setup's words are its fields
    set -- $setup
    start_sim "$1"
    run "over_$2" "$poll" --port "$tty" --settings "$1" --transactions $((10000 * scale)) --decoders on
    stop_sim_log
done

# 2b. The same gap at the system-call level: QSerialPort writes a request on its next pass through the
# event loop, after PutString has returned. perf trace slows every system call, so both figures of this
# run are larger than untraced; their difference is the deferred write.
if perf trace -e write -o /dev/null -- true >/dev/null 2>&1; then
    say "-- the gap at the system-call level (perf trace, 38400 ASCII paced; traced, so slower)"
    start_sim 453 --pace --turnaround "$turnaround"
    run trace_poll perf trace -e read,write -o "$work/trace.log" -- "$poll" --port "$tty" --settings 453 \
        --transactions $((350 * scale)) --turnaround "$turnaround"
    stop_sim_log
    run trace_gap /usr/bin/python3 "$root/bench/syscall_gap.py" "$work/trace.log"
else
    say "-- perf trace is not available: the system-call gap is not measured"
fi

# 2c. System calls per transaction, counted on the kernel's tracepoint (perf stat neither slows nor
# times them), so the figure holds on a busy machine: the link alone at 38400 7E1 ASCII, paced, 1 ms
# pieces. Two runs of different length, so that start-up and the end cancel out.
if perf stat -e raw_syscalls:sys_enter -o /dev/null -- true >/dev/null 2>&1; then
    say "-- system calls per transaction (perf stat, 38400 ASCII paced, 1 ms pieces)"
    start_sim 453 --pace --turnaround "$turnaround" --flicker --deliver ms
    for n in 200 1200; do
        echo "\$ perf stat -e raw_syscalls:sys_enter $poll ... --transactions $((n * scale))" >>"$out"
        perf stat -x, -e raw_syscalls:sys_enter -o "$work/syscalls_$n" -- "$poll" --port "$tty" --settings 453 \
            --transactions $((n * scale)) --turnaround "$turnaround" --decoders on >>"$out" 2>&1
    done
    stop_sim_log
    calls() { awk -F, '/raw_syscalls:sys_enter/ { print $1 }' "$work/syscalls_$1"; }
    per_tx=$(awk -v a="$(calls 200)" -v b="$(calls 1200)" -v n=$((1000 * scale)) \
        'BEGIN { if (a > 0 && b > a) printf "%.2f", (b - a) / n; else print "-" }')
    echo "RESULT tag=syscalls per_tx=$per_tx" >>"$results"
    say "  $per_tx system calls per transaction"
else
    say "-- perf stat cannot count system calls here: not measured"
fi

# 3. Peers on the same reads, at 38400 8N1 (pyserial refuses other framings on a pseudo-terminal).
# Ours and libmodbus are close, so they run three rounds in turns and the medians are compared.
say ""
say "== 3. Peers on the same reads, 38400 8N1, same krvsim"
mbpoll_peer() {
    local pace=$1 text
    echo "\$ $mbpoll_rate $tty 38400 none $((100 * scale)) $((70 * scale))" >>"$out"
    text=$(/usr/bin/python3 "$mbpoll_rate" "$tty" 38400 none $((100 * scale)) $((70 * scale)) 2>>"$out") || true
    echo "$text" | grep -v '^RESULT' | tee -a "$out"
    echo "$text" | grep '^RESULT label=mbpoll_block' | sed "s/^RESULT /RESULT tag=peer_rtu_${pace}_mbblock /" >>"$results"
    echo "$text" | grep '^RESULT label=mbpoll_sequence' | sed "s/^RESULT /RESULT tag=peer_rtu_${pace}_mbseq /" >>"$results"
    sleep 0.3
}
for pace in paced unpaced; do
    simargs=()
    n=$((700 * scale))
    pyn=$((700 * scale))
    ta=$turnaround
    if [ $pace = paced ]; then
        simargs=(--pace --turnaround "$turnaround")
    else
        n=$((10000 * scale))
        pyn=$((2000 * scale))
        ta=0
    fi
    ours_rtu=("$poll" --port "$tty" --settings 323 --transactions "$n" --turnaround "$ta")
    # The same program on Qt's own event dispatcher instead of GLib's, to show what the dispatcher costs.
    ours_noglib=(env QT_NO_GLIB=1 "${ours_rtu[@]}")
    libmodbus_rtu=("$libmodbus" "$tty" 38400 N 8 1 "$n")
    start_sim 323 "${simargs[@]}"
    say "-- RTU, $pace"
    for round in 1 2 3; do
        if [ $round = 2 ]; then
            run "peer_rtu_${pace}_libmodbus" "${libmodbus_rtu[@]}"
            run "peer_rtu_${pace}_noglib" "${ours_noglib[@]}"
            run "peer_rtu_${pace}_ours" "${ours_rtu[@]}"
        else
            run "peer_rtu_${pace}_ours" "${ours_rtu[@]}"
            run "peer_rtu_${pace}_noglib" "${ours_noglib[@]}"
            run "peer_rtu_${pace}_libmodbus" "${libmodbus_rtu[@]}"
        fi
    done
    run "peer_rtu_${pace}_pymodbus" /usr/bin/python3 "$pymodbus" "$tty" 38400 N rtu "$pyn"
    mbpoll_peer $pace
    stop_sim_log
    start_sim 321 "${simargs[@]}"
    say "-- ASCII, $pace"
    run "peer_ascii_${pace}_ours" "$poll" --port "$tty" --settings 321 --transactions "$n" --turnaround "$ta"
    run "peer_ascii_${pace}_pymodbus" /usr/bin/python3 "$pymodbus" "$tty" 38400 N ascii "$pyn"
    stop_sim_log
done

# 4. The program itself, under xvfb-run, in a working directory of its own whose settings file gives
# the link bar the same settings word as krvsim's. Its recorder logs to a fresh database of the run:
# the simulator's values stay out of the user's own log, and a long log there does not weigh on the
# figures.
say ""
say "== 4. The program under xvfb-run"
appdir="$work/app"
mkdir -p "$appdir/config" "$appdir/data"
printf '453\r\n' >"$appdir/SETHVX.\$\$\$"
export XDG_CONFIG_HOME="$appdir/config" XDG_DATA_HOME="$appdir/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
start_sim 453 --pace --turnaround "$turnaround"
# Start-up: five fresh processes in one X server; the first one finds the caches cold.
echo "\$ xvfb-run -a $app --port $tty --launched-ns ... (5 times)" >>"$out"
text=$(cd "$appdir" && xvfb-run -a bash -c "for i in 1 2 3 4 5; do \"$app\" --port \"$tty\" --launched-ns \$(date +%s%N); done" 2>>"$out") || true
echo "$text" | grep -v '^RESULT' | tee -a "$out"
echo "$text" | grep '^RESULT label=app_startup' | sed "s/^RESULT /RESULT tag=startup /" >>"$results"
say "-- polling 38400 7E1 ASCII paced"
(cd "$appdir" && run app_ascii_paced xvfb-run -a "$app" --port "$tty" --transactions $((1000 * scale)) --warmup 150 \
    --turnaround "$turnaround")
stop_sim_log
printf '327\r\n' >"$appdir/SETHVX.\$\$\$"
start_sim 327 --pace --turnaround "$turnaround"
say "-- polling 38400 8E1 RTU paced"
(cd "$appdir" && run app_rtu_paced xvfb-run -a "$app" --port "$tty" --transactions $((1000 * scale)) --warmup 150 \
    --turnaround "$turnaround")
stop_sim_log
# The real program against the line's limit: krvsim paces every byte to the microsecond and waits the
# RTU silence; the measured values change at every pass (--flicker), so the window repaints as it would
# with a live plant. Three ways of delivering the reply: a byte at a time, in 1 ms pieces, whole.
# The machine's own floor under the pty gap: two idle processes passing one byte there and back.
run pty_floor "$build/bench/krv_bench_pty_floor" 2000
for setup in "453 7e1 1000" "327 8e1 1400" "355 115k 2800"; do
    # shellcheck disable=SC2086  # a setup's words are its fields
    set -- $setup
    printf '%s\r\n' "$1" >"$appdir/SETHVX.\$\$\$"
    for deliver in byte ms whole; do
        start_sim "$1" --pace --turnaround "$turnaround" --flicker --deliver $deliver
        say "-- the program, $(printf '%s' "$2" | sed 's/7e1/38400 7E1 ASCII/;s/8e1/38400 8E1 RTU/;s/115k/115200 8N1 RTU/'), replies delivered: $deliver"
        (cd "$appdir" && run "line_$2_$deliver" xvfb-run -a "$app" --port "$tty" --transactions $(($3 * scale)) \
            --warmup 150 --turnaround "$turnaround")
        stop_sim_log
        sim_gap "line_$2_$deliver"
        grep -h "master turnaround" "$work/sim.err" | tee -a "$out" >/dev/null || true
    done
done
# The window's repaints, counted: the same line with the widgets' paint events tallied (the tally sees
# every event, so this run's CPU figures are not the program's and are left out).
printf '453\r\n' >"$appdir/SETHVX.\$\$\$"
start_sim 453 --pace --turnaround "$turnaround" --flicker --deliver ms
say "-- the program, 38400 7E1 ASCII, 1 ms pieces, widget paints counted"
(cd "$appdir" && run paints_7e1 xvfb-run -a "$app" --port "$tty" --transactions $((1000 * scale)) --warmup 150 \
    --turnaround "$turnaround" --count-paints 1)
stop_sim_log
printf '453\r\n' >"$appdir/SETHVX.\$\$\$"
start_sim 453
say "-- polling 38400 7E1 ASCII unpaced"
(cd "$appdir" && run app_ascii_unpaced xvfb-run -a "$app" --port "$tty" --transactions $((10000 * scale)) --warmup 500)
stop_sim_log

# 5. The traffic monitor. Its own work per transaction, apart from any line; then the program polling
# at 38400 paced with the monitor window open and closed in turns (three rounds each), and the CPU time
# of the monitor window's own events (its refresh and the table's painting) counted apart.
say ""
say "== 5. The traffic monitor"
run monitor_cost_closed "$monitor" --window closed --transactions $((200000 * scale)) --rate 76
run monitor_cost_open "$monitor" --window open --transactions $((200000 * scale)) --rate 76
for setup in "453 ascii 7E1" "327 rtu 8E1"; do
    # shellcheck disable=SC2086  # a setup's words are its fields
    set -- $setup
    printf '%s\r\n' "$1" >"$appdir/SETHVX.\$\$\$"
    start_sim "$1" --pace --turnaround "$turnaround"
    say "-- polling 38400 $3 ${2^^} paced, monitor window closed and open in turns"
    for round in 1 2 3; do
        (cd "$appdir" && run "mon_$2_closed" xvfb-run -a "$app" --port "$tty" --transactions $((700 * scale)) --warmup 150 \
            --turnaround "$turnaround")
        (cd "$appdir" && run "mon_$2_open" xvfb-run -a "$app" --port "$tty" --transactions $((700 * scale)) --warmup 150 \
            --monitor 1 --turnaround "$turnaround")
    done
    stop_sim_log
done
printf '453\r\n' >"$appdir/SETHVX.\$\$\$"

# Summary.
{
    echo ""
    echo "== Summary (targets in brackets)"
    echo "Poll cycle against the line's limit [>= 95 %]:"
    echo "  (of limit: with the 3.5-character silence a slave waits in RTU, which krvsim --pace waits too;"
    echo "   the next column leaves the silence out, for comparison only)"
    printf '  %-16s %8s %8s %9s %11s %11s %12s %10s\n' framing "tx/s" limit "of limit" "no silence" \
        "master gap" "far end+pty" "link CPU"
    for t in 7e1:"38400 7E1 ASCII" 8e1:"38400 8E1 RTU" 115k:"115200 8N1 RTU"; do
        k=wire_${t%%:*}
        printf '  %-16s %8s %8s %9s %11s %8s us %8s ms %8s %%\n' "${t#*:}" "$(value "$k" tps)" "$(value "$k" limit_tps)" \
            "$(pct "$(value "$k" ratio)")" "$(pct "$(value "$k" ratio_nosilence)")" "$(value "$k" gap_median_us)" \
            "$(value "$k" far_end_excess_ms)" "$(value "$k" core_share_pct)"
    done
    echo "Master overhead, last reply byte -> next request, unpaced [median < 500 us]:"
    for m in ascii rtu; do
        printf '  %-6s median %8s us  p99 %8s us  %9s tx/s  (%s transactions)\n' $m "$(value over_$m gap_median_us)" \
            "$(value over_$m gap_p99_us)" "$(value over_$m tps)" "$(value over_$m transactions)"
    done
    printf '  under perf trace: PutString %s us, write() %s us after the last reply byte (medians)\n' \
        "$(value trace_poll gap_median_us)" "$(value trace_gap gap_median_us)"
    printf '  system calls per transaction, 38400 7E1 ASCII paced, 1 ms pieces (counted): %s\n' \
        "$(value syscalls per_tx)"
    echo "Peers on the same reads, 38400 8N1, transactions per second (ours / peer) [ours ahead of every peer]:"
    for pace in paced unpaced; do
        ours_rtu_tps=$(value peer_rtu_${pace}_ours tps)
        ours_ascii_tps=$(value peer_ascii_${pace}_ours tps)
        printf '  %-8s RTU   ours %9s  libmodbus %9s (x%s)%s  pymodbus %9s (x%s)%s\n' \
            $pace "$ours_rtu_tps" "$(value peer_rtu_${pace}_libmodbus tps)" \
            "$(ratio "$ours_rtu_tps" "$(value peer_rtu_${pace}_libmodbus tps)")" "$(errors peer_rtu_${pace}_libmodbus)" \
            "$(value peer_rtu_${pace}_pymodbus tps)" "$(ratio "$ours_rtu_tps" "$(value peer_rtu_${pace}_pymodbus tps)")" \
            "$(errors peer_rtu_${pace}_pymodbus)"
        printf '  %-8s RTU   mbpoll one block %7s (x%s)%s  mbpoll live pass, a process per read %6s (x%s)%s\n' \
            $pace "$(value peer_rtu_${pace}_mbblock tps)" "$(ratio "$ours_rtu_tps" "$(value peer_rtu_${pace}_mbblock tps)")" \
            "$(errors peer_rtu_${pace}_mbblock)" "$(value peer_rtu_${pace}_mbseq tps)" \
            "$(ratio "$ours_rtu_tps" "$(value peer_rtu_${pace}_mbseq tps)")" "$(errors peer_rtu_${pace}_mbseq)"
        printf '  %-8s RTU   ours with QT_NO_GLIB=1 %9s (x%s of libmodbus)\n' $pace "$(value peer_rtu_${pace}_noglib tps)" \
            "$(ratio "$(value peer_rtu_${pace}_noglib tps)" "$(value peer_rtu_${pace}_libmodbus tps)")"
        printf '  %-8s ASCII ours %9s  pymodbus %9s (x%s)%s\n' $pace "$ours_ascii_tps" \
            "$(value peer_ascii_${pace}_pymodbus tps)" "$(ratio "$ours_ascii_tps" "$(value peer_ascii_${pace}_pymodbus tps)")" \
            "$(errors peer_ascii_${pace}_pymodbus)"
    done
    echo "The program against the line's limit (xvfb-run, krvsim paced to the microsecond with the RTU silence,"
    echo "values changing every pass) [ASCII >= 98.5 %, 8E1 RTU >= 98 %, 115200 RTU >= 97 %; pty gap median"
    echo "< 50 us, p99 < 300 us; < 1 % of a core at 38400 in 1 ms pieces; <= 4 wake-ups per transaction]:"
    printf '  %-16s %-6s %8s %8s %9s %10s %9s %12s %12s\n' framing pieces "tx/s" limit "of limit" "core share" \
        "wake-ups" "pty gap med" "pty gap p99"
    for t in 7e1:"38400 7E1 ASCII" 8e1:"38400 8E1 RTU" 115k:"115200 8N1 RTU"; do
        for deliver in byte ms whole; do
            k=line_${t%%:*}_$deliver
            printf '  %-16s %-6s %8s %8s %9s %8s %% %9s %9s us %9s us\n' "${t#*:}" $deliver "$(value "$k" tps)" \
                "$(value "$k" limit_tps)" "$(pct "$(value "$k" ratio)")" "$(value "$k" core_share_pct)" \
                "$(value "$k" wakeups_per_tx)" "$(value "$k" pty_gap_median_us)" "$(value "$k" pty_gap_p99_us)"
        done
    done
    printf '  window repaints, 38400 7E1 ASCII in 1 ms pieces (counted): %s widget paints and %s pixels per transaction\n' \
        "$(value paints_7e1 paints_per_tx)" "$(value paints_7e1 pixels_per_tx)"
    printf '  the floor on this machine: a byte there and back through a pty between two idle processes,\n'
    printf '  median %s us, p99 %s us (the pty gap contains the same two wake-ups)\n' \
        "$(value pty_floor median_us)" "$(value pty_floor p99_us)"
    echo "The program (xvfb-run):"
    startups=$(grep "^RESULT tag=startup " "$results" | tr ' ' '\n' | sed -n 's/^launch_paint_ms=//p' | sort -n | tr '\n' ' ')
    echo "  start-up to the main window painted, 5 runs, ms [< 300]: $startups"
    for k in app_ascii_paced:"38400 7E1 ASCII paced" app_rtu_paced:"38400 8E1 RTU paced" app_ascii_unpaced:"38400 7E1 ASCII unpaced"; do
        t=${k%%:*}
        printf '  %-22s %8s tx/s  CPU per 1,000 tx %8s ms  core share %7s %% [< 3 %% paced]\n' "${k#*:}" \
            "$(value "$t" tps)" "$(value "$t" cpu_per_1000_ms)" "$(value "$t" core_share_pct)"
    done
    echo "The traffic monitor [under 1 % of a core open at 38400, nothing closed]:"
    printf '  own work per transaction: closed %s ns, open %s ns (ring, model, visible rows as text)\n' \
        "$(value monitor_cost_closed ns_per_tx)" "$(value monitor_cost_open ns_per_tx)"
    for m in ascii rtu; do
        closed=$(value mon_${m}_closed core_share_pct)
        open=$(value mon_${m}_open core_share_pct)
        printf '  38400 %-5s paced: program %s %% closed, %s %% open (difference %s points); window events %s %% of a core\n' \
            "$m" "$closed" "$open" "$(awk -v a="$open" -v b="$closed" 'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%.2f", a - b }')" \
            "$(value mon_${m}_open window_core_pct)"
    done
    hwm=$(grep "^RESULT tag=app_" "$results" | tr ' ' '\n' | sed -n 's/^vmhwm_kb=//p' | sort -n | tail -1)
    echo "  peak resident memory (VmHWM), largest of the polling runs: ${hwm:--} kB [< 80 MB]"
} | tee -a "$out"
say "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "full log: $out"
