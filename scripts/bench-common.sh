# shellcheck shell=bash
# What the benchmark scripts (bench.sh, bench-transports.sh, bench-backup.sh, bench-collect.sh,
# bench-record.sh) share: the Release build in build-bench, a temporary folder that goes away with the
# script, krvsim on a pseudo-terminal in it, and the log and results helpers of the scripts that keep a
# results file. Sourced, not run: it only sets root, build and sim and defines functions.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
sim="$build/sim/krvsim"

# system_program NAME: the program's path, on the PATH or else in /usr/sbin or /sbin, where Debian puts
# servers (ser2net, mosquitto) and which an ordinary user's PATH lacks; fails when it is nowhere.
system_program() {
    local dir
    command -v "$1" && return 0
    for dir in /usr/sbin /sbin; do
        [ -x "$dir/$1" ] && echo "$dir/$1" && return 0
    done
    return 1
}

# bench_build JOBS TARGET...: configures build-bench for Release and builds TARGET... quietly, so the
# figures are those of the optimised program whatever the developer's own build is.
# GCC 12 at -O3 reports a false -Wrestrict in std::string appends, which -Werror turns into a failed
# build; -O2 is what the release build uses here.
bench_build() {
    local jobs=$1
    shift
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DKRV_TESTS=OFF -DKRV_BENCH=ON >/dev/null
    cmake --build "$build" -j "$jobs" --target "$@" >/dev/null
}

# bench_work: a fresh temporary folder $work with krvsim's link $tty in it; on exit, however the script
# ends, krvsim is stopped (a simulator left running would hold its pty and a core) and the folder removed.
bench_work() {
    work=$(mktemp -d)
    tty="$work/tty"
    sim_pid=
    trap bench_cleanup EXIT
}
# shellcheck disable=SC2317  # called by the trap
bench_cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}

# start_sim WORD [krvsim options...]: krvsim with settings word WORD on a fresh pseudo-terminal linked at
# $tty. Returns once the link is there: krvsim makes it after opening the terminal and setting up its
# signals, so the master may open the port and krvsim may be stopped at once. The old link goes first,
# or it would end the wait before the new krvsim had made its own.
start_sim() {
    local word=$1
    shift
    rm -f "$tty"
    "$sim" --settings "$word" --link "$tty" --quiet "$@" >"$work/sim.out" 2>"$work/sim.err" &
    sim_pid=$!
    for _ in $(seq 100); do [ -L "$tty" ] && return 0; sleep 0.05; done
    echo "krvsim did not start: $(cat "$work/sim.err")" >&2
    exit 1
}
# stop_sim: ends krvsim and waits for it, so its closing lines are in sim.err and the next one starts clean.
stop_sim() {
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
}

# say TEXT...: a line on the terminal and in the log $out.
# shellcheck disable=SC2154  # out is the script's own
say() { echo "$@" | tee -a "$out"; }

# value TAG KEY: a figure of the RESULT lines kept under TAG in $results, the median when the run was
# repeated, "-" when there is none.
value() {
    local v
    # shellcheck disable=SC2154  # results is the script's own
    v=$(grep "^RESULT tag=$1 " "$results" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }')
    echo "${v:--}"
}
