#!/usr/bin/env bash
# Installs what is missing, builds and starts krvset. With no controller attached (no [ports] entry in
# krvset.ini, no --port argument and no serial device found) it starts the built-in simulator krvsim on a
# pseudo-terminal, hands it to the program as COM1 and stops it when the program ends. The simulator
# answers at the line's pace; ./run.sh --unpaced (or KRVSIM_UNPACED=1) lets it answer at once. Other
# arguments go to krvset.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/install-deps.sh" run
"$root/scripts/check-tools.sh" run
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target krvset krvsim

exec "$root/scripts/start-krvset.sh" "$root/build" "$@"
