#!/usr/bin/env bash
# The 32-bit Windows build (i686 mingw-w64, the `windows` preset) and its
# tests under wine: the built files' own checks (exports, imports, property
# list, version resource), zvhost.exe's module loading, and every test that
# runs zvhost rerun with zvhost.exe and the Windows plug-in in its place.
# Installs the cross compiler and wine when they are missing; wine gets a fresh
# prefix of its own in the build tree and runs headless.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
jobs="${VLM_JOBS:-$(nproc)}"
# The native side (zvhost, the plug-in, the test executables) comes from the
# `ci` preset of the native stage; VLM_NATIVE_DIR names another, already built,
# build tree instead.
native_preset=ci
native_dir="${VLM_NATIVE_DIR:-$root/build/$native_preset}"
win_dir="$root/build/windows"
stage_start=$SECONDS

step() { echo "== windows: $* ($((SECONDS - stage_start)) s)"; }

# ---- packages ----
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
installed() { dpkg -s "$1" 2>/dev/null | grep -q '^Status: install ok installed'; }
missing=()
for p in g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386; do
    installed "$p" || missing+=("$p")
done
if [ "${#missing[@]}" -ne 0 ]; then
    step "installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo_cmd[@]}" dpkg --add-architecture i386
    fi
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${missing[@]}"
fi

# ---- the Windows build ----
step "configure and build"
# Warnings fail the build as they do natively (VLM_WINDOWS_WERROR=OFF to look past them).
cmake --preset windows -DVLM_WERROR="${VLM_WINDOWS_WERROR:-ON}" >/dev/null
cmake --build --preset windows -j "$jobs"

# ---- the native side: zvhost, the plug-in and the test executables ----
# Built by the native stage already; this only catches up.
if [ -z "${VLM_NATIVE_DIR:-}" ]; then
    step "native build ($native_preset)"
    cmake --preset "$native_preset" >/dev/null
    cmake --build --preset "$native_preset" -j "$jobs"
fi

# ---- wine: a fresh prefix, headless, one server for the whole stage ----
export WINEPREFIX="$win_dir/wine-prefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export DISPLAY=
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
step "wine prefix"
wineserver -p
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot -i >/dev/null 2>&1

export VLM_WINDOWS_BIN="$win_dir/bin"
export VLM_ZVHOST_EXE="$win_dir/bin/zvhost.exe"
export VLM_ZVHOST_CMD="$root/tests/windows/wine_zvhost.sh"
export VLM_PLUGIN="$win_dir/bin/VlmImport.ZVX"

# ---- checks of the built files, zvhost.exe's loader, native against wine ----
step "windows_tests"
"$native_dir/bin/windows_tests" --gtest_brief=1

# ---- every zvhost-based test again, with zvhost.exe and the Windows module ----
# An area whose tests run zvhost (through the shared runner) has its whole test
# executable rerun: its in-process tests run natively again, its zvhost runs go
# to zvhost.exe. VLM_WINDOWS_SKIP_AREAS names areas to leave out.
for dir in tests/*/; do
    area="$(basename "$dir")"
    case "$area" in support | windows) continue ;; esac
    case " ${VLM_WINDOWS_SKIP_AREAS:-} " in *" $area "*) continue ;; esac
    grep -lq 'RunZvhost' "$dir"*.cpp 2>/dev/null || continue
    exe="$native_dir/bin/${area}_tests"
    if [ ! -x "$exe" ]; then
        echo "windows: $exe not built" >&2
        exit 1
    fi
    step "${area}_tests with zvhost.exe"
    "$exe" --gtest_brief=1
done

step "done"
