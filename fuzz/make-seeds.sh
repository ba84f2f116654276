#!/usr/bin/env bash
# The seed corpus: every example project, every hostile fixture, and the
# projects that the project's own writer makes from the examples.
#   fuzz/make-seeds.sh BUILD_DIR OUT_DIR
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
out="$2"
mkdir -p "$out"

n=0
add() {  # add FILE: copies it under a name of its own
    n=$((n + 1))
    cp "$1" "$out/$(printf '%04d' "$n")-$(basename "$1")"
}

while IFS= read -r -d '' f; do add "$f"; done < <(
    find "$root/examples" "$root/tests/corrupt/fixtures" -type f -name '*.vlj' -print0 2>/dev/null | sort -z)

# Projects made by the project's own writer (fuzz/make_seeds.cpp).
if [ -x "$build/bin/make_seeds" ]; then
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' EXIT
    "$build/bin/make_seeds" "$tmp"
    for f in "$tmp"/*.vlj; do add "$f"; done
fi
