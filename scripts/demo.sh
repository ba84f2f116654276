#!/usr/bin/env bash
# Builds the plug-in and zvhost (the `default` preset) and imports the bundled
# example project, printing what the import made in the host project.
# Extra arguments go to zvhost (for example --json).
# VLM_JOBS: parallel build jobs (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="${VLM_JOBS:-$(nproc)}"
case "$jobs" in
'' | *[!0-9]* | 0)
    echo "demo: VLM_JOBS must be a number of jobs of 1 or more (got '$jobs')" >&2
    exit 2
    ;;
esac

# Everything the demo says goes to standard error: standard output is
# zvhost's alone, so that `./scripts/demo.sh --json | jq .` works.
say() { echo "demo: $*" >&2; }

say "checking the packages the build needs (installs what is missing)"
bash scripts/test.d/00-packages.sh >&2

log="$(mktemp "${TMPDIR:-/tmp}/vlm-demo-build.XXXXXX")"
trap 'rm -f "$log"' EXIT

say "configuring (cmake preset default, into build/default)"
if ! cmake --preset default >"$log" 2>&1; then
    cat "$log" >&2
    say "the configure step failed (above)"
    exit 1
fi

# The build's own output goes to the log; each target it finishes is named
# here, so a first build of a few minutes shows where it is.
say "building with $jobs jobs (a few minutes the first time; set VLM_JOBS to change)"
set +e
cmake --build --preset default -j "$jobs" 2>&1 | tee "$log" |
    sed -un 's/^\[ *\([0-9]*%\)\] Built target \(.*\)$/demo:   \1 built \2/p' >&2
status="${PIPESTATUS[0]}"
set -e
if [ "$status" -ne 0 ]; then
    grep -E 'error|Error' "$log" | head -n 40 >&2 || true
    say "the build failed (exit $status); the whole log: cmake --build --preset default"
    exit 1
fi

say "importing examples/basic/basic.vlj with its media manifest"
exec build/default/bin/zvhost import --media examples/basic/media.json "$@" \
    examples/basic/basic.vlj
