#!/usr/bin/env bash
# Builds the plug-in and zvhost (the `default` preset) and imports the bundled
# example project, printing what the import made in the host project.
# Extra arguments go to zvhost (for example --json).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# What the build needs, when something is missing (apt-get: root or sudo).
bash scripts/test.d/00-packages.sh >&2

echo "Building (cmake preset default)..." >&2
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" >/dev/null

exec build/default/bin/zvhost import --media examples/basic/media.json "$@" \
    examples/basic/basic.vlj
