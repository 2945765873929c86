#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing krvset need; only what is missing.
# Usage: scripts/install-deps.sh [run|test]
set -euo pipefail
what=${1:-test}

packages=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev libqt6serialport6 fonts-wqy-microhei
    libgl1-mesa-dev)
if [ "$what" = test ]; then
    packages+=(libgtest-dev libgmock-dev googletest clang-14 libclang-rt-14-dev clang-format
        python3 python3-pymodbus python3-serial libmodbus-dev mbpoll socat xvfb xauth)
fi
if [ "$what" = run ]; then
    packages+=(xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
