#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing krvset need; only what is missing.
# Every package is named here: apt-get runs with --no-install-recommends, so nothing may be relied on
# as a Recommends of another package (python3-serial-asyncio is only a Recommends of pymodbus).
# Usage: scripts/install-deps.sh [run|test|fresh]   (fresh: what scripts/fresh-check.sh needs on the host)
set -euo pipefail
what=${1:-test}
case "$what" in
    run | test | fresh) ;;
    *)
        echo "usage: $0 [run|test|fresh]" >&2
        exit 2
        ;;
esac

# Building and running the program (Qt Charts needs the OpenGL module's CMake files: libqt6opengl6-dev; the
# recorder's chart reads SQLite directly: libsqlite3-dev). GoogleTest too: ./run.sh configures the same
# build tree as ./test.sh, tests included, and builds only the programs in it.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libqt6serialport6
    libqt6sql6-sqlite qt6-charts-dev qt6-l10n-tools qt6-tools-dev qt6-translations-l10n libmosquitto-dev
    fonts-wqy-microhei libgl1-mesa-dev libqt6opengl6-dev libsqlite3-dev libgtest-dev libgmock-dev googletest)
if [ "$what" = test ]; then
    # Sanitizers and formatting.
    packages+=(clang-14 libclang-rt-14-dev clang-format)
    # Peers and tools the tests, benchmarks and scripts run.
    packages+=(python3 python3-pymodbus python3-serial python3-serial-asyncio libmodbus-dev mbpoll
        socat xvfb xauth ser2net mosquitto mosquitto-clients openssl)
    # Packaging and desktop-file checks.
    packages+=(dpkg-dev lintian appstream desktop-file-utils man-db help2man file)
fi
if [ "$what" = run ]; then
    packages+=(xvfb xauth)
fi
if [ "$what" = fresh ]; then
    # A minimal Debian root built from the packages, and the clean clone put into it.
    packages=(debootstrap git)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: not root and sudo is missing; as root run: apt-get install sudo ${missing[*]}" >&2
        exit 1
    fi
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
