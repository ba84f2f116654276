#!/usr/bin/env bash
# A short fixed run of every fuzz target (about a minute in all), so that a
# change that lets bad input crash, leak, hang or break the host's contract
# fails the test command. fuzz/run-fuzzers.sh holds every import to four times
# its largest input plus 64 MB (-malloc_limit_mb, -rss_limit_mb). Longer runs:
# fuzz/README.md.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"

if [ -n "${VLM_FUZZ_SECONDS:-}" ]; then
    exec bash fuzz/run-fuzzers.sh "$VLM_FUZZ_SECONDS"
fi
exec bash fuzz/run-fuzzers.sh fuzz_tag_reader:15 fuzz_tag_index:10 fuzz_import:35 fuzz_verify:10
