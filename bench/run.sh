#!/usr/bin/env bash
# The import benchmark from a fresh checkout: builds the `bench` preset,
# generates version-5 and version-6 projects of four sizes with vljgen, runs
# vlm_bench (floor, whole import, phases), one fresh process per size for the
# peak memory, and `zvhost import --json` of the largest; prints the table
# and the goals with PASS/FAIL, and writes them to build/bench/bench-data/.
# Then lookup_bench: 500 file lookups in a folder of 100,000 files.
#
#   bench/run.sh                    sizes 5000 20000 80000 320000
#   bench/run.sh --sizes "1000 4000" --min-time 0.05
#
# Needs cmake, a C++17 compiler, libbenchmark-dev, nlohmann-json3-dev,
# libcli11-dev (scripts/test.d/00-packages.sh installs them) and python3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${VLM_JOBS:-$(nproc)}"

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" --target vlm_bench vljgen zvhost VlmImport lookup_bench \
    >/dev/null

python3 "$root/bench/run_bench.py" --bin "$root/build/bench/bin" \
    --data "$root/build/bench/bench-data" "$@"

# The lookups: 500 names in a folder of 100,000 files (the folder is made once
# and kept in bench-data/lookup).
"$root/build/bench/bin/lookup_bench" --work "$root/build/bench/bench-data/lookup" |
    tee -a "$root/build/bench/bench-data/results.md"
