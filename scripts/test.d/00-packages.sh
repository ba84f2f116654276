#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only those
# that are missing: a machine that has them all needs no network.
set -euo pipefail

packages=(build-essential cmake g++ libgtest-dev libgmock-dev nlohmann-json3-dev
          libcli11-dev libbenchmark-dev clang libclang-rt-14-dev
          libavformat-dev libavcodec-dev libavutil-dev pkg-config ffmpeg librsvg2-bin fonts-dejavu-core
          fonts-noto-cjk melt chromium libxml2-utils strace)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "packages: all present"
    exit 0
fi

echo "packages: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo_cmd=(sudo)
    else
        echo "packages: missing ${missing[*]}, and not root: run with sudo" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
