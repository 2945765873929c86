#!/usr/bin/env bash
# The Debian package as a user gets it. Usage:
#   package_test.sh build BUILD_DIR OUT_DIR     make the .deb into OUT_DIR (the fixture of the others)
#   package_test.sh contents OUT_DIR            files, dependencies, and the installed programs run
#   package_test.sh lintian OUT_DIR             lintian reports no error
set -euo pipefail
what=$1
fail() { echo "package_test: $*" >&2; exit 1; }
deb() { ls "$1"/krvset_*.deb 2>/dev/null | head -n 1; }

case $what in
build)
    build=$2 out=$3
    rm -rf "$out" && mkdir -p "$out"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
        { cat "$out/cpack.log" >&2; fail "cpack failed"; }
    [ -n "$(deb "$out")" ] || fail "no .deb in $out"
    ;;
contents)
    out=$2
    pkg=$(deb "$out")
    [ -n "$pkg" ] || fail "no .deb in $out (the build fixture failed)"
    files=$(dpkg-deb -c "$pkg" | awk '{print $6}' | sed 's|^\./|/|')
    for f in /usr/bin/krvset /usr/bin/krvsim \
        /usr/share/man/man1/krvset.1.gz /usr/share/man/man1/krvsim.1.gz \
        /usr/share/applications/krvset.desktop \
        /usr/share/icons/hicolor/scalable/apps/krvset.svg \
        /usr/share/metainfo/io.github.krvset.krvset.metainfo.xml \
        /usr/share/krvset/translations/krvset_en.qm \
        /usr/share/krvset/krvset-defaults.ini /usr/share/krvset/krvsim-defaults.ini \
        /usr/share/krvset/plant.ini /usr/lib/systemd/user/krvset-collect.service \
        /usr/share/doc/krvset/copyright /usr/share/doc/krvset/changelog.gz; do
        grep -qx "$f" <<<"$files" || fail "$f is not in the package"
    done
    # Nothing of the build tree or the tests.
    if grep -E 'krv_tests|krv_bench|/include/|\.a$' <<<"$files"; then fail "build files in the package"; fi
    depends=$(dpkg-deb -f "$pkg" Depends)
    for d in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins libqt6sql6-sqlite; do
        grep -q "\b$d\b" <<<"$depends" || fail "Depends lacks $d: $depends"
    done
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    dpkg -x "$pkg" "$root"
    file -b "$root/usr/bin/krvset" | grep -q 'stripped' || fail "krvset is not an ELF program"
    file -b "$root/usr/bin/krvset" | grep -q 'not stripped' && fail "krvset is not stripped"
    version=$(dpkg-deb -f "$pkg" Version)
    # The installed programs, with no display.
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/krvset" --version)
    [ "$got" = "krvset $version" ] || fail "installed krvset --version says '$got', the package is $version"
    env -u DISPLAY "$root/usr/bin/krvsim" --help | grep -q -- '--channels' || fail "installed krvsim --help"
    got=$("$root/usr/bin/krvsim" --version)
    [ "$got" = "krvsim $version" ] || fail "installed krvsim --version says '$got'"
    # The programs find their data where they are installed.
    [ -s "$root/usr/bin/../share/krvset/translations/krvset_en.qm" ] || fail "translation not beside the program"
    ;;
lintian)
    out=$2
    pkg=$(deb "$out")
    [ -n "$pkg" ] || fail "no .deb in $out (the build fixture failed)"
    command -v lintian >/dev/null || fail "lintian is missing (apt-get install lintian)"
    # lintian exits 2 when it reports errors, 1 when it could not check the package at all.
    status=0
    report=$(lintian --no-cfg --suppress-tags-from-file /dev/null "$pkg" 2>&1) || status=$?
    echo "$report"
    if grep -q '^E: ' <<<"$report"; then fail "lintian reports errors"; fi
    [ "$status" = 0 ] || [ "$status" = 2 ] || fail "lintian could not check $pkg (exit status $status)"
    ;;
*)
    fail "unknown step $what"
    ;;
esac
