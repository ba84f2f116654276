#!/usr/bin/env bash
# The import benchmark from a fresh checkout: builds the `bench` preset (and,
# with wine and the cross compiler at hand, the zvhost.exe of the `windows`
# preset), generates version-5 and version-6 projects of five sizes with
# vljgen, runs vlm_bench (line count, floor, whole import, phases), one fresh
# process per size for the peak memory and the layers made, then the floor,
# `zvhost import --json` and zvhost.exe as whole processes in turn; prints the
# tables and the goals with PASS/FAIL, and writes them to build/bench/bench-data/.
# Then lookup_bench: 500 file lookups in a folder of 100,000 files.
#
#   bench/run.sh                    sizes 5000 20000 80000 320000 1280000
#   bench/run.sh --sizes "1000 4000" --min-time 0.05 --runs 3
#   VLM_BENCH_WINDOWS=0 bench/run.sh   without the windows build and wine
#
# Needs cmake, a C++17 compiler, libbenchmark-dev, nlohmann-json3-dev,
# libcli11-dev (scripts/test.d/00-packages.sh installs them) and python3; for
# the wine figures wine and g++-mingw-w64-i686 (scripts/test.d/30-windows.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${VLM_JOBS:-$(nproc)}"

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" --target vlm_bench vlj_floor vljgen zvhost VlmImport \
    lookup_bench >/dev/null

win_args=()
if [ "${VLM_BENCH_WINDOWS:-1}" != 0 ] && command -v wine >/dev/null &&
    command -v i686-w64-mingw32-g++ >/dev/null; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$jobs" --target zvhost VlmImport >/dev/null
    win_args=(--win-bin "$root/build/windows/bin")
fi

python3 "$root/bench/run_bench.py" --bin "$root/build/bench/bin" \
    --data "$root/build/bench/bench-data" "${win_args[@]}" "$@"

# The lookups: 500 names in a folder of 100,000 files (the folder is made once
# and kept in bench-data/lookup).
"$root/build/bench/bin/lookup_bench" --work "$root/build/bench/bench-data/lookup" |
    tee -a "$root/build/bench/bench-data/results.md"

# The batch: zvhost batch over generated archives (bench/batch_bench.py);
# VLM_BENCH_BATCH=0 leaves it out.
if [ "${VLM_BENCH_BATCH:-1}" != 0 ]; then
    python3 "$root/bench/batch_bench.py" --bin "$root/build/bench/bin" \
        --data "$root/build/bench/bench-data" --source "$root" ${VLM_BENCH_BATCH_ARGS:-}
fi
