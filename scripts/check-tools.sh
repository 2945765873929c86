#!/usr/bin/env bash
# Checks that every tool, library and Python module that building and running krvset (run) or also its
# tests, benchmarks, fuzzing and packaging (test) need is there, and stops with one line naming the
# Debian packages that are missing. ./run.sh and ./test.sh call it after scripts/install-deps.sh, so
# that a package that install-deps does not bring (or that brings less than expected) shows at once
# instead of as failed tests.
# Usage: scripts/check-tools.sh [run|test]
set -euo pipefail
what=${1:-test}
case "$what" in
    run | test) ;;
    *)
        echo "usage: $0 [run|test]" >&2
        exit 2
        ;;
esac

# One requirement a line: kind, name, Debian package.
#   cmd  a program on the PATH (or in /usr/sbin, /sbin, which an ordinary user's PATH may lack)
#   pc   a pkg-config module
#   py   a module /usr/bin/python3 imports (the tests and benchmarks run that one, not a virtualenv's)
#   file a path (a shell pattern)
run_needs='
cmd  cmake                     cmake
cmd  ninja                     ninja-build
cmd  g++                       g++
cmd  pkg-config                pkg-config
pc   Qt6Widgets                qt6-base-dev
pc   Qt6Sql                    qt6-base-dev
pc   Qt6SerialPort             qt6-serialport-dev
pc   Qt6Charts                 qt6-charts-dev
file /usr/lib/*/qt6/plugins/sqldrivers/libqsqlite.so              libqt6sql6-sqlite
file /usr/lib/qt6/bin/lrelease                                   qt6-l10n-tools
file /usr/lib/*/cmake/Qt6LinguistTools/Qt6LinguistToolsConfig.cmake qt6-tools-dev
file /usr/lib/*/cmake/Qt6OpenGL/Qt6OpenGLConfig.cmake         libqt6opengl6-dev
file /usr/share/qt6/translations/qtbase_zh_CN.qm                  qt6-translations-l10n
file /usr/share/fonts/truetype/wqy/wqy-microhei.ttc               fonts-wqy-microhei
pc   libmosquitto              libmosquitto-dev
pc   gl                        libgl1-mesa-dev
pc   sqlite3                   libsqlite3-dev
cmd  xvfb-run                  xvfb
cmd  xauth                     xauth
pc   gtest                     libgtest-dev
pc   gmock                     libgmock-dev
file /usr/src/googletest/CMakeLists.txt                           googletest
'
test_needs='
cmd  clang++-14                clang-14
file /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a libclang-rt-14-dev
cmd  clang-format              clang-format
file /usr/bin/python3          python3
py   pymodbus                  python3-pymodbus
py   serial                    python3-serial
py   serial_asyncio            python3-serial-asyncio
py   sqlite3                   libpython3.11-stdlib
pc   libmodbus                 libmodbus-dev
cmd  mbpoll                    mbpoll
cmd  socat                     socat
cmd  ser2net                   ser2net
cmd  mosquitto                 mosquitto
cmd  mosquitto_passwd          mosquitto
cmd  mosquitto_sub             mosquitto-clients
cmd  mosquitto_pub             mosquitto-clients
cmd  openssl                   openssl
cmd  dpkg-deb                  dpkg
cmd  dpkg-buildpackage         dpkg-dev
cmd  dpkg-shlibdeps            dpkg-dev
cmd  lintian                   lintian
cmd  appstreamcli              appstream
cmd  desktop-file-validate     desktop-file-utils
cmd  man                       man-db
cmd  help2man                  help2man
cmd  file                      file
'
needs=$run_needs
[ "$what" = test ] && needs+=$test_needs

have() {
    local kind=$1 name=$2
    case "$kind" in
        cmd) command -v "$name" >/dev/null 2>&1 || [ -x "/usr/sbin/$name" ] || [ -x "/sbin/$name" ] ;;
        pc) command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "$name" ;;
        py) [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import $name" >/dev/null 2>&1 ;;
        file)
            local match
            for match in $name; do
                [ -e "$match" ] && return 0
            done
            return 1
            ;;
        *) return 1 ;;
    esac
}

missing=()
while read -r kind name package; do
    [ -n "$kind" ] || continue
    have "$kind" "$name" && continue
    case " ${missing[*]:-} " in
        *" $package "*) ;;
        *) missing+=("$package") ;;
    esac
done <<<"$needs"

if [ ${#missing[@]} -gt 0 ]; then
    echo "check-tools: missing Debian packages: ${missing[*]} (install them: sudo apt-get install --no-install-recommends ${missing[*]})" >&2
    exit 1
fi
