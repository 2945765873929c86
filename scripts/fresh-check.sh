#!/usr/bin/env bash
# Runs ./run.sh and ./test.sh as a newcomer would, on a machine where nothing was installed by hand:
# builds a minimal Debian 12 root with debootstrap, puts a clean clone of a branch into it, mounts /proc,
# /sys (read only), /dev and a new /dev/pts instance of its own, runs ./run.sh --version and then
# ./test.sh there. Everything is unmounted when it ends, however it ends. Not part of ./test.sh: it
# downloads and installs a few hundred megabytes of Debian packages and takes a while.
#
# Usage: scripts/fresh-check.sh [--ref REF] [--cpus LIST] [--as-user] [--keep] [--dir DIR]
#   --ref REF   the branch or commit to clone (main)
#   --cpus LIST run on these processors only, a taskset list such as 0-3 (test.sh builds and tests
#               with as many jobs as it sees processors)
#   --as-user   run as an ordinary user with sudo, instead of as root
#   --keep      keep the root afterwards (it is removed otherwise)
#   --dir DIR   build the root in DIR (a new folder under /var/tmp otherwise)
# The whole output goes to DIR.log beside the root; the last lines say passed or failed, how long it
# took, and which tests failed. Needs root (it asks sudo when not root).
# The whole script is one block, read before it runs: an edit of this file during a run (which takes
# a while) does not change the run.
{
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ref=main
cpus=
as_user=0
keep=0
dir=
while [ $# -gt 0 ]; do
    case "$1" in
        --ref) ref=$2; shift ;;
        --cpus) cpus=$2; shift ;;
        --as-user) as_user=1 ;;
        --keep) keep=1 ;;
        --dir) dir=$2; shift ;;
        *)
            sed -n '8,14p' "${BASH_SOURCE[0]}" | sed 's/^# //' >&2
            exit 2
            ;;
    esac
    shift
done

if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "fresh-check: needs root (or sudo)" >&2; exit 1; }
    exec sudo "$0" "$@"
fi

"$src/scripts/install-deps.sh" fresh
repo=$(git -C "$src" rev-parse --path-format=absolute --git-common-dir)
commit=$(git -C "$src" rev-parse --verify "$ref^{commit}")

[ -n "$dir" ] || dir=$(mktemp -d /var/tmp/krvset-fresh.XXXXXX)
mkdir -p "$dir"
# The root's / as a machine has it: mktemp makes it 0700, and then no user but root (nobody, the
# mosquitto broker once it has dropped to its own user) could reach anything inside.
chmod 0755 "$dir"
dir=$(cd "$dir" && pwd)
log="$dir.log"
: >"$log"
say() { echo "fresh-check: $*" | tee -a "$log" >&2; }

mounted=()
# shellcheck disable=SC2317  # called by the trap
cleanup() {
    local pid root_link i
    # Whatever the run left behind inside the root (a server, a simulator) would hold the mounts.
    for pid in /proc/[0-9]*; do
        root_link=$(readlink "$pid/root" 2>/dev/null) || continue
        case "$root_link" in
            "$dir" | "$dir"/*) kill -KILL "${pid#/proc/}" 2>/dev/null || true ;;
        esac
    done
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" 2>/dev/null ||
            say "could not unmount ${mounted[$i]}"
    done
    # Never delete through a mount that is still there: the bound /dev is the machine's own.
    if grep -q " $dir/" /proc/self/mountinfo; then
        say "mounts are left under $dir; it is kept"
    elif [ "$keep" = 0 ]; then
        rm -rf --one-file-system "$dir"
    else
        say "the root is kept in $dir"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start=$(date +%s)
say "cloning $ref ($commit) into a minimal Debian 12 root in $dir"

# The mirror the machine itself uses, else Debian's own.
mirror=$(sed -n 's/^URIs: *\(http[^ ]*\/debian\) *$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
debootstrap --variant=minbase bookworm "$dir" "$mirror" >>"$log" 2>&1 || {
    say "debootstrap failed; see $log"
    exit 1
}
say "root built in $(($(date +%s) - start)) s"

# What a Debian 12 installation has: the release, its updates and the security archive; name service
# and hosts as the machine has them. Services are not started inside the root (as in any chroot).
cat >"$dir/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$dir/etc/resolv.conf"
[ -s "$dir/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' >"$dir/etc/hosts"
printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
chmod 755 "$dir/usr/sbin/policy-rc.d"

mount_in() {
    local target=$1
    shift
    mount "$@" "$target"
    mounted+=("$target")
}
mount_in "$dir/proc" -t proc proc
mount_in "$dir/sys" -t sysfs -o ro sysfs
mount_in "$dir/dev" --bind /dev
# Pseudo-terminals of the root's own: numbers the machine's other terminals do not take.
mount_in "$dir/dev/pts" -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts
mount_in "$dir/dev/ptmx" --bind "$dir/dev/pts/ptmx"
mount_in "$dir/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
# /run as a booted machine has it: a tmpfs with /run/lock, where /var/lock points and where serial
# ports take their lock files. Without it the lock directory is missing, which no installed machine is.
mount_in "$dir/run" -t tmpfs -o mode=0755,nosuid,nodev tmpfs
install -d -m 1777 "$dir/run/lock"

if [ "$as_user" = 1 ]; then
    # An ordinary user whom the administrator let use sudo.
    chroot "$dir" apt-get install -y -qq --no-install-recommends sudo >>"$log" 2>&1
    chroot "$dir" useradd --create-home --shell /bin/bash newcomer
    echo 'newcomer ALL=(ALL) NOPASSWD: ALL' >"$dir/etc/sudoers.d/newcomer"
    chmod 440 "$dir/etc/sudoers.d/newcomer"
    user=newcomer
    home=/home/newcomer
else
    user=root
    home=/root
fi
git clone --quiet --no-hardlinks --no-checkout "$repo" "$dir$home/krvset"
git -C "$dir$home/krvset" -c advice.detachedHead=false checkout --quiet --detach "$commit"
chroot "$dir" chown -R "$user:" "$home/krvset"

pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")
# in_root COMMAND: runs COMMAND in the clone as the user, in a login shell, so that the path and the
# environment are those the user would have.
in_root() {
    "${pin[@]}" chroot "$dir" /usr/bin/env -i TERM=dumb LANG=C.UTF-8 \
        /bin/su --login --whitelist-environment=TERM,LANG --shell /bin/bash "$user" -c "cd ~/krvset && $1"
}

# First the run command, before ./test.sh brings the test packages: it installs only what running
# needs, so a package that the configure or the build needs and that only the test list names shows
# here. With --version krvset ends at once, after the simulator started and krvset under xvfb-run.
say "running ./run.sh --version as $user${cpus:+ on processors $cpus} (output in $log)"
run_start=$(date +%s)
set +e
said=$(in_root "./run.sh --version" 2>&1)
status=$?
set -e
echo "$said" >>"$log"
if [ "$status" = 0 ] && ! grep -qE '^krvset [0-9]' <<<"$said"; then
    echo "fresh-check: ./run.sh --version did not print krvset's version" >>"$log"
    status=1
fi
if [ "$status" != 0 ]; then
    say "FAILED (exit status $status): ./run.sh --version in a fresh Debian 12 root after $(($(date +%s) - run_start)) s (all of it $(($(date +%s) - start)) s)"
    tail -n 5 "$log" | sed 's/^/    /' >&2
    exit "$status"
fi
say "./run.sh --version passed in $(($(date +%s) - run_start)) s"

say "running ./test.sh as $user${cpus:+ on processors $cpus} (output in $log)"
test_start=$(date +%s)
set +e
in_root "./test.sh" >>"$log" 2>&1
status=$?
set -e
now=$(date +%s)
failed=$(sed -n '/The following tests FAILED:/,/^Errors while running CTest/p' "$log" | grep -E '^\s+[0-9]+ - ' || true)
if [ "$status" = 0 ]; then
    say "PASSED: ./run.sh --version and ./test.sh in a fresh Debian 12 root, $((now - test_start)) s (all of it $((now - start)) s)"
else
    say "FAILED (exit status $status): ./test.sh in a fresh Debian 12 root after $((now - test_start)) s (all of it $((now - start)) s)"
    if [ -n "$failed" ]; then
        echo "$failed" | tee -a "$log" >&2
    else
        tail -n 5 "$log" | sed 's/^/    /' >&2
    fi
fi
exit "$status"
}
