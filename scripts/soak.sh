#!/usr/bin/env bash
# Soak runs of the program against the controller simulator with its line faults on, the pulled-cable
# tests and the bad-input tests of the forms, longer than ./test.sh runs them.
#   scripts/soak.sh virtual [SECONDS] [SEED]  link, schedule, decoders and handlers against the simulator
#                                            in virtual time, ASCII and RTU; SECONDS of virtual time per
#                                            scenario (./test.sh: 20000), about 1 s of real time per 700
#   scripts/soak.sh pty [SECONDS] [SEED]      the whole program against the krvsim process over a
#                                            pseudo-terminal, SECONDS of real time (./test.sh: 60)
#   scripts/soak.sh cable                    the simulator ended mid-poll, mid-write and mid-upload
#   scripts/soak.sh forms                    bad input on every parameter edit and dialog entry
#   scripts/soak.sh trace FROM-TO [SCENARIO] [SEED]
#                                            the virtual soak printing every transaction sent between
#                                            FROM and TO virtual seconds (SCENARIO: AsciiLateInThePause,
#                                            AsciiLateBeyondThePause or Rtu)
#   scripts/soak.sh all [SECONDS]            virtual, pty, cable and forms in turn
# Environment: KRV_BUILD_DIR (default build) is the build tree; KRV_SOAK_EXCEPTION_REG (e.g. 0x4826)
# moves the register the simulator refuses, KRV_SOAK_EXCEPTION_ONLY=1 makes that the only fault.
# The figures go to stdout; the test program's XML report, with the figures as properties, to
# $KRV_BUILD_DIR/soak-<mode>.xml.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KRV_BUILD_DIR:-$root/build}
mode=${1:-virtual}

usage() {
    sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target krv_tests_e2e krvsim >/dev/null
tests="$build/tests/krv_tests_e2e"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export KRV_SOURCE_DIR=$root KRV_BUILD_DIR=$build

run() {  # name filter
    "$tests" --gtest_filter="$2" --gtest_output="xml:$build/soak-$1.xml"
}

case "$mode" in
    virtual)
        export KRV_SOAK_SECONDS=${2:-200000}
        [ $# -ge 3 ] && export KRV_SOAK_SEED=$3
        run virtual '*VirtualSoak*'
        ;;
    pty)
        export KRV_SOAK_PTY_SECONDS=${2:-600}
        [ $# -ge 3 ] && export KRV_SOAK_SEED=$3
        run pty 'PtySoak*'
        ;;
    cable) run cable 'CablePulled*' ;;
    forms) run forms 'BadFormsMain*:BadDialogs*' ;;
    trace)
        [ $# -ge 2 ] || usage
        export KRV_SOAK_TRACE=$2
        to=${2#*-}
        export KRV_SOAK_SECONDS=${KRV_SOAK_SECONDS:-${to%.*}}
        [ $# -ge 4 ] && export KRV_SOAK_SEED=$4
        run trace "*VirtualSoak*${3:-}"
        ;;
    all)
        export KRV_SOAK_SECONDS=${2:-200000}
        run virtual '*VirtualSoak*'
        run pty 'PtySoak*'
        run cable 'CablePulled*'
        run forms 'BadFormsMain*:BadDialogs*'
        ;;
    *) usage ;;
esac
