#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset, clang) and runs each one for a
# fixed time over a seed corpus made from the examples and the hostile
# fixtures. Exits non-zero when a target finds a crash, a leak, a hang or a
# broken invariant; the input that shows it is left in the artifact folder.
#
#   fuzz/run-fuzzers.sh [SECONDS] [TARGET[:SECONDS]...]
#
# SECONDS (default 60) is each target's time unless the target names its own;
# without targets, all of them run.
# Environment:
#   VLM_FUZZ_CORPUS   folder that keeps each target's growing corpus between
#                     runs (default: build/fuzz/corpus, thrown away with the build)
#   VLM_FUZZ_JOBS     parallel fuzzing processes per target (default 1)
#   VLM_FUZZ_ARGS     further libFuzzer options
#   VLM_FUZZ_OWN_MB   what the fuzzer process holds besides the import (its
#                     corpus, coverage and the sanitizers' bookkeeping), added
#                     to the import's limit for -rss_limit_mb (default 768)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds=60
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    seconds="$1"
    shift
fi
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(fuzz_tag_reader fuzz_tag_index fuzz_import fuzz_verify)

build="$root/build/fuzz"
corpus_root="${VLM_FUZZ_CORPUS:-$build/corpus}"
artifacts="$build/artifacts"
fuzz_jobs="${VLM_FUZZ_JOBS:-1}"
jobs="${VLM_JOBS:-$(nproc)}"

# Limits as fuzzing services set them.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is missing (scripts/test.d/00-packages.sh installs it)" >&2
    exit 1
fi

echo "== fuzz: configure and build"
cmake --preset fuzz >/dev/null
build_targets=(make_seeds)
for spec in "${targets[@]}"; do build_targets+=("${spec%%:*}"); done
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"

echo "== fuzz: seed corpus"
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
bash "$root/fuzz/make-seeds.sh" "$build" "$seeds"
echo "fuzz: $(find "$seeds" -type f | wc -l) seeds"

mkdir -p "$artifacts"
status=0
parallel=()
[ "$fuzz_jobs" -gt 1 ] && parallel=(-fork="$fuzz_jobs")
for spec in "${targets[@]}"; do
    target="${spec%%:*}"
    target_seconds="$seconds"
    [ "$target" != "$spec" ] && target_seconds="${spec#*:}"
    corpus="$corpus_root/$target"
    mkdir -p "$corpus" "$artifacts/$target"
    # Memory: an import holds at most four times its input plus 64 MB. The
    # largest input of the run (new inputs are held to it by -max_len) sets
    # that limit for every single allocation (-malloc_limit_mb) and, on top of
    # what the fuzzer itself holds, for the whole process (-rss_limit_mb).
    largest="$(find "$seeds" "$corpus" -type f -printf '%s\n' | sort -n | tail -n 1)"
    largest="${largest:-4096}"
    import_mb=$(((4 * largest + 1048575) / 1048576 + 64))
    rss_mb=$((import_mb + ${VLM_FUZZ_OWN_MB:-768}))
    echo "== fuzz: $target for ${target_seconds}s (inputs up to $largest bytes:" \
        "-malloc_limit_mb=$import_mb -rss_limit_mb=$rss_mb)"
    log="$build/$target.log"
    # shellcheck disable=SC2086
    if "$build/bin/$target" -max_total_time="$target_seconds" -max_len="$largest" \
        -malloc_limit_mb="$import_mb" -rss_limit_mb="$rss_mb" -timeout=25 \
        -dict="$root/fuzz/vlj.dict" -print_final_stats=1 "${parallel[@]}" \
        -artifact_prefix="$artifacts/$target/" ${VLM_FUZZ_ARGS:-} \
        "$corpus" "$seeds" >"$log" 2>&1; then
        grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
        grep -E 'cov: ' "$log" | tail -n 1 || true
    else
        status=1
        echo "fuzz: $target FAILED; its log:" >&2
        grep -v -E '^#[0-9]+ +(NEW|REDUCE|pulse)' "$log" | tail -n 80 >&2
        echo "fuzz: inputs kept in $artifacts/$target/:" >&2
        ls -l "$artifacts/$target/" >&2 || true
        echo "fuzz: reproduce with: $build/bin/$target <input>" >&2
    fi
done
exit "$status"
