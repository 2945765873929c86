#!/usr/bin/env bash
# The manual pages render without a warning and name every option the programs' --help lists.
# Usage: man_pages_test.sh MAN_DIR KRVSET KRVSIM
set -euo pipefail
dir=$1
status=0
check() {
    local page=$1 program=$2
    local warnings text
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: man --warnings says:"; echo "$warnings"; status=1
    fi
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS'; do
        grep -q "^$section" <<<"$text" || { echo "$page: no $section section"; status=1; }
    done
    # Hyphenation could split an option at the line's end: compare against the unwrapped text.
    local flat
    flat=$(MANWIDTH=1000 man -l "$page" 2>/dev/null | tr -s ' ')
    for option in $(env -u DISPLAY "$program" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
        grep -qF -- "$option" <<<"$flat" || { echo "$page: $option of '$program --help' is not described"; status=1; }
    done
}
check "$dir/krvset.1" "$2"
check "$dir/krvsim.1" "$3"
exit $status
