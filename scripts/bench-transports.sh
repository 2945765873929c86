#!/usr/bin/env bash
# The poll cycle over a serial device server against the direct pseudo-terminal, on the same krvsim:
# krvsim on a pty, Debian's ser2net 4 on 127.0.0.1 in front of it, and krv_bench_poll on the pty itself,
# on tcp:// (raw) and on rfc2217:// (Telnet with serial port control), in turns, three rounds each; the
# medians are compared [goal: every transport at least 95 % of the direct figure].
#   - paced: krvsim sends every byte at the line's speed (38400 7E1 ASCII, 38400 8E1 RTU), turnaround 5 ms;
#     ser2net as the README recommends for Modbus (tcp(nodelay), chardelay: false), and raw TCP once more
#     with ser2net's defaults, to show what its character delay costs;
#   - unpaced: what the server adds to each transaction when the line costs nothing.
# Usage: scripts/bench-transports.sh [--long] [--out FILE]   (builds in build-bench, Release)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
. "$(dirname "${BASH_SOURCE[0]}")/bench-common.sh"
scale=1
out="$build/bench-transports.txt"
turnaround=5
while [ $# -gt 0 ]; do
    case "$1" in
        --long) scale=5 ;;
        --out) out=$2; shift ;;
        *) echo "usage: scripts/bench-transports.sh [--long] [--out FILE]" >&2; exit 2 ;;
    esac
    shift
done
ser2net=$(system_program ser2net) || { echo "ser2net is missing: scripts/install-deps.sh test" >&2; exit 1; }

bench_build 4 krvsim krv_bench_poll
poll="$build/bench/krv_bench_poll"

bench_work
results="$work/results"
: >"$results"
mkdir -p "$(dirname "$out")"
: >"$out"
server_pid=
# ser2net goes before krvsim, whose pty it holds open.
trap '[ -n "$server_pid" ] && stop_server; bench_cleanup' EXIT

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
raw_port=$(free_port)
rfc_port=$(free_port)
def_port=$(free_port)

# start_server LINESPEC: ser2net in front of the pty, three connections.
start_server() {
    cat >"$work/ser2net.yaml" <<EOF
connection: &raw
    accepter: tcp(nodelay),127.0.0.1,$raw_port
    connector: serialdev,$tty,$1,local
    options:
        chardelay: false
connection: &rfc2217
    accepter: telnet(rfc2217),tcp(nodelay),127.0.0.1,$rfc_port
    connector: serialdev,$tty,$1,local
    options:
        chardelay: false
connection: &defaults
    accepter: tcp,127.0.0.1,$def_port
    connector: serialdev,$tty,$1,local
EOF
    "$ser2net" -n -d -u -P "$work/ser2net.pid" -c "$work/ser2net.yaml" >"$work/ser2net.out" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        /usr/bin/python3 - "$raw_port" "$rfc_port" "$def_port" <<'PY' && return 0
import sys
want = {"0100007F:%04X" % int(p) for p in sys.argv[1:]}
seen = {l.split()[1] for l in open("/proc/net/tcp").readlines()[1:] if l.split()[3] == "0A"}
sys.exit(0 if want <= seen else 1)
PY
        sleep 0.05
    done
    echo "ser2net did not start: $(cat "$work/ser2net.out")" >&2
    exit 1
}
stop_server() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
}
run() {
    local tag=$1
    shift
    echo "\$ $*" >>"$out"
    local text rc=0
    text=$("$@" 2>>"$out") || rc=$?
    echo "$text" | grep -v '^RESULT' >>"$out"
    echo "$text" | grep '^RESULT' | sed "s/^RESULT /RESULT tag=$tag /" >>"$results"
    [ $rc -eq 0 ] || say "  $tag: exit status $rc"
    sleep 0.3  # the far end sees the port closed before the next master opens it
}
of() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.1f %%", 100 * a / b }'; }

say "krvset over a serial device server, $(date -u '+%Y-%m-%d %H:%M UTC'); $("$ser2net" -v 2>&1 | head -1)"
say "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'); load at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# setup: settings word, ser2net's line, transactions, pacing, name
setups=("453 38400e71 $((500 * scale)) paced ascii_paced" "327 38400e81 $((1000 * scale)) paced rtu_paced"
    "323 38400n81 $((5000 * scale)) unpaced rtu_unpaced")
for setup in "${setups[@]}"; do
    # shellcheck disable=SC2086  # a setup's words are its fields
    set -- $setup
    word=$1 spec=$2 n=$3 pace=$4 name=$5
    simargs=()
    ta=0
    if [ "$pace" = paced ]; then
        simargs+=(--pace --turnaround "$turnaround")
        ta=$turnaround
    fi
    start_sim "$word" "${simargs[@]}"
    start_server "$spec"
    for _ in 1 2 3; do
        run "${name}_direct" "$poll" --port "$tty" --settings "$word" --transactions "$n" --turnaround "$ta"
        run "${name}_tcp" "$poll" --port "tcp://127.0.0.1:$raw_port" --settings "$word" --transactions "$n" --turnaround "$ta"
        run "${name}_rfc2217" "$poll" --port "rfc2217://127.0.0.1:$rfc_port" --settings "$word" --transactions "$n" --turnaround "$ta"
        run "${name}_tcpdefaults" "$poll" --port "tcp://127.0.0.1:$def_port" --settings "$word" --transactions "$n" --turnaround "$ta"
    done
    stop_server
    stop_sim
done

{
    echo ""
    echo "== Poll cycle over each transport, medians of 3 runs [>= 95 % of direct]"
    printf '  %-20s %-36s %9s %10s %10s %11s %8s\n' setup transport "tx/s" "of direct" "reply ms" "beyond line" refused
    for setup in "${setups[@]}"; do
        # shellcheck disable=SC2086  # a setup's words are its fields
        set -- $setup
        name=$5
        direct=$(value "${name}_direct" tps)
        for t in direct:"pty" tcp:"tcp:// (nodelay, no chardelay)" rfc2217:"rfc2217:// (nodelay, no chardelay)" \
            tcpdefaults:"tcp:// (ser2net defaults)"; do
            k="${name}_${t%%:*}"
            beyond=$(value "$k" far_end_excess_ms)
            [ "$4" = paced ] || beyond=-
            printf '  %-20s %-36s %9s %10s %10s %11s %8s\n' "$1 $name" "${t#*:}" "$(value "$k" tps)" \
                "$(of "$(value "$k" tps)" "$direct")" "$(value "$k" reply_ms)" "$beyond" "$(value "$k" refused)"
        done
    done
    echo "  (reply ms: mean time from the request put to its last reply byte taken; beyond line: the part"
    echo "   of it that the characters and the turnaround do not take on a paced line)"
} | tee -a "$out"
say "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "full log: $out"
