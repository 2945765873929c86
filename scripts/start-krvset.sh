#!/usr/bin/env bash
# Starts krvset from a build tree. When no controller is attached (no [ports] entry in the user's
# krvset.ini, no --port argument and no USB or ACM serial adapter), it first starts the simulator krvsim
# on a pseudo-terminal, hands that to krvset as COM1 and stops the simulator when krvset ends.
# Without a display, krvset runs under xvfb-run.
#
#   scripts/start-krvset.sh BUILD_DIR [--unpaced] [krvset arguments...]
#
# The simulator answers at the pace of the line its settings give, as a controller would; --unpaced (or
# KRVSIM_UNPACED=1) lets it answer as fast as the pseudo-terminal carries, which also makes krvset poll
# as fast as it can. KRVSIM_ARGS adds options for the simulator (for example
# KRVSIM_ARGS="--speed 10 --channels 4"). Its log stays in a private temporary folder of its own.
# A SETHVX.$$$ in the working directory gives the simulator the settings krvset will connect with.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [krvset arguments...]" >&2
    exit 2
fi
build=$1
shift
unpaced=${KRVSIM_UNPACED:-0}
[ "$unpaced" = 1 ] || unpaced=0
if [ "${1:-}" = --unpaced ]; then
    unpaced=1
    shift
fi
krvset="$build/src/krvset"
krvsim="$build/sim/krvsim"
if [ ! -x "$krvset" ]; then
    echo "start-krvset: $krvset is missing; build it first" >&2
    exit 1
fi

ini="${XDG_CONFIG_HOME:-$HOME/.config}/krvset/krvset.ini"

# Any "COMn=device" line in the [ports] section of the user's configuration.
has_ports_entry() {
    [ -r "$ini" ] || return 1
    awk '
        /^[ \t]*\[/ { inports = (tolower($0) ~ /^[ \t]*\[ports\][ \t]*$/); next }
        inports && /^[ \t]*[^;# \t][^=]*=[ \t]*[^ \t]/ { found = 1 }
        END { exit found ? 0 : 1 }
    ' "$ini"
}

# A --port among krvset's arguments: the user names the line himself.
has_port_argument() {
    local arg
    for arg in "$@"; do
        case "$arg" in
            --port | --port=*) return 0 ;;
        esac
    done
    return 1
}

# USB and ACM adapters are real when their device node exists. The ttyS ports are left out: most of
# them are phantoms, and a real one is named in [ports] anyway.
has_serial_adapter() {
    local dev
    for dev in /dev/ttyUSB* /dev/ttyACM*; do
        [ -c "$dev" ] && return 0
    done
    return 1
}

run_krvset() {
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "start-krvset: no display: krvset runs on a virtual screen (xvfb-run) that no one sees;" \
            "use ssh -X or a desktop session for its window, or the commands that need none" \
            "(krvset collect, backup, restore, compare); Ctrl-C ends it" >&2
        # -terminate: Xvfb ends when krvset, its last client, goes; a hang-up alone it takes as a reset,
        # and it would stay.
        xvfb-run -a -s "-screen 0 1280x1024x24 -terminate" "$krvset" "$@"
    else
        "$krvset" "$@"
    fi
}

if has_port_argument "$@" || has_ports_entry || has_serial_adapter; then
    run_krvset "$@"
    exit $?
fi

if [ ! -x "$krvsim" ]; then
    echo "start-krvset: no controller attached and $krvsim is missing; build it first" >&2
    exit 1
fi

sim_args=()
if [ "$unpaced" = 0 ]; then
    sim_args+=(--pace)
fi
settings_file='SETHVX.$$$'
if [ -r "$settings_file" ]; then
    word=$(head -n 1 "$settings_file" | tr -d '\r \t')
    if [[ "$word" =~ ^[0-9]+$ ]]; then
        sim_args+=(--settings "$word")
    fi
fi
if [ -n "${KRVSIM_ARGS:-}" ]; then
    read -r -a extra <<<"$KRVSIM_ARGS"
    sim_args+=("${extra[@]}")
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/krvsim.XXXXXX")
log="$work/krvsim.log"
sim_pid=
# shellcheck disable=SC2317  # called by the trap
cleanup() {
    if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -f "$work/path"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# No trap for HUP: a trap waits for krvset to end, and a hang-up that reaches this script alone (ssh -t
# host ./run.sh) would leave krvset running. Untrapped, it ends the script through the EXIT trap, and the
# hang-up goes on to krvset.

"$krvsim" "${sim_args[@]}" >"$work/path" 2>"$log" &
sim_pid=$!

# The simulator prints its terminal's path as its first line.
path=
for _ in $(seq 1 50); do
    if [ -s "$work/path" ]; then
        path=$(head -n 1 "$work/path")
        [ -n "$path" ] && break
    fi
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [ -z "$path" ]; then
    echo "start-krvset: krvsim did not start:" >&2
    cat "$log" >&2
    exit 1
fi
if [ "$unpaced" = 0 ]; then
    pace="paced at the line's speed (--unpaced or KRVSIM_UNPACED=1: as fast as it can)"
else
    pace="unpaced: as fast as the pseudo-terminal carries"
fi
echo "start-krvset: no controller attached; krvsim simulates one on $path, $pace (log: $log)" >&2

set +e
run_krvset --port "COM1=$path" "$@"
status=$?
set -e
# The log stays where it was written, in the folder mktemp made for this run alone.
echo "start-krvset: simulator log kept in $log" >&2
exit $status
