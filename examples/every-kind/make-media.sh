#!/usr/bin/env bash
# Makes the media folder of examples/every-kind with Debian's ffmpeg: the
# files that media.json describes, as real files that zvhost can probe.
#   examples/every-kind/make-media.sh DIR
# DIR gets beach.avi (720 x 480, pixel aspect 9/10, 10 s at 30 fps),
# Stills/poster.png (360 x 240) and music.wav (20 s of sound); lost.avi, which
# the project also names, stays missing on purpose.
set -euo pipefail
dir="${1:?usage: make-media.sh DIR}"
if ! command -v ffmpeg >/dev/null 2>&1; then
    echo "make-media.sh: ffmpeg is not installed (apt-get install ffmpeg)" >&2
    exit 1
fi
mkdir -p "$dir/Stills"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -i "testsrc2=size=720x480:rate=30" -frames:v 300 -vf setsar=9/10 \
    -c:v mpeg4 -q:v 24 "$dir/beach.avi"
ff -f lavfi -i "testsrc2=size=360x240" -frames:v 1 "$dir/Stills/poster.png"
ff -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" -c:a pcm_s16le \
    "$dir/music.wav"
