#!/usr/bin/env bash
# Draws the README's picture: the timeline of examples/every-kind, imported
# from a media folder that examples/every-kind/make-media.sh makes, through
# zvhost's --map, drawn with --svg and rendered by rsvg-convert into
# examples/every-kind/timeline.svg and timeline.png. Run after a build:
#     tools/examplegen/timeline_picture.sh [ZVHOST]   (default: build/default/bin/zvhost)
# Needs ffmpeg and rsvg-convert (apt packages ffmpeg librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
zvhost="${1:-$root/build/default/bin/zvhost}"
example="$root/examples/every-kind"
media="$(mktemp -d)"
trap 'rm -rf "$media"' EXIT

bash "$example/make-media.sh" "$media"
"$zvhost" import --map "C:\\Media=$media" --svg "$example/timeline.svg" --report-only \
    "$example/every-kind.vlj"
rsvg-convert "$example/timeline.svg" -o "$example/timeline.png"
echo "wrote $example/timeline.svg and timeline.png"
