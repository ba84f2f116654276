#!/usr/bin/env bash
# The whole test suite under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (the `sanitize` preset: Debug, warnings as errors).
# Any out-of-bounds access, use after free, leak or undefined behaviour aborts
# the process that shows it, and so fails its test: the tests' in-process
# imports and every zvhost that a test spawns (it inherits the options below
# and is built with the same sanitizers).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}"
jobs="${VLM_JOBS:-$(nproc)}"

echo "== sanitize: checking that a leak fails a process on this machine"
canary_dir="$(mktemp -d)"
trap 'rm -rf "$canary_dir"' EXIT
printf '#include <cstdlib>\nint main() { void* volatile p = std::malloc(41); p = nullptr; return 0; }\n' \
    >"$canary_dir/leak.cpp"
c++ -g -fsanitize=address,undefined "$canary_dir/leak.cpp" -o "$canary_dir/leak"
if "$canary_dir/leak" >/dev/null 2>&1; then
    echo "sanitize: LeakSanitizer did not report a known leak; leaks would go unnoticed" >&2
    exit 1
fi

echo "== sanitize: configure and build"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"

echo "== sanitize: ctest"
ctest --preset sanitize -j "$jobs" --timeout 900
