#!/usr/bin/env bash
# The package's lintian step fails, naming the package to install, where lintian is not there (ctest
# run by hand on a machine without it), and when lintian cannot check the package.
# Usage: lintian_missing_test.sh OUT_DIR   (the folder the package fixture made the .deb in)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$1
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
# The programs the step runs besides lintian.
for tool in bash ls head grep; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
failed=0
# expect_failure WHAT PATTERN: the step fails and says PATTERN.
expect_failure() {
    local what=$1 pattern=$2 status=0 said
    said=$(PATH=$bin "$here/package_test.sh" lintian "$out" 2>&1) || status=$?
    if [ "$status" = 0 ]; then
        echo "$what: the lintian step passed"; failed=1
    elif ! grep -q "$pattern" <<<"$said"; then
        echo "$what: the lintian step failed without saying '$pattern':"; echo "$said"; failed=1
    fi
}
expect_failure "without lintian" "lintian is missing (apt-get install lintian)"
# A lintian that ends with its status for a run-time error, and says nothing on stdout.
printf '#!/bin/sh\necho "lintian: cannot unpack" >&2\nexit 1\n' >"$bin/lintian"
chmod +x "$bin/lintian"
expect_failure "lintian that cannot check" "lintian could not check .* (exit status 1)"
exit $failed
