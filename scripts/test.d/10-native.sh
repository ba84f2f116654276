#!/usr/bin/env bash
# The native build with warnings as errors (the `ci` preset) and every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
jobs="${VLM_JOBS:-$(nproc)}"

echo "== native: configure and build"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"

echo "== native: ctest"
ctest --preset ci -j "$jobs" --output-on-failure --timeout 900
