#!/usr/bin/env bash
# Runs every stage of scripts/test.d in order and stops at the first failure.
# Stage 00 installs what is missing (apt-get, so it needs root: run this
# script with sudo, or as root); the later stages build and test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

passed=0
for stage in scripts/test.d/*.sh; do
    [ -e "$stage" ] || continue
    echo "==== $(basename "$stage")"
    if bash "$stage"; then
        passed=$((passed + 1))
    else
        status=$?
        echo "==== $(basename "$stage") failed (exit $status); later stages not run" >&2
        exit "$status"
    fi
done
# Not in the "N passed, N failed" form: these are stages, not tests; the test
# counts are ctest's own summary lines above.
echo "==== all $passed stages succeeded"
