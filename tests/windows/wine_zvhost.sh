#!/usr/bin/env bash
# Runs zvhost.exe under wine as a drop-in for the native zvhost (the tests'
# VLM_ZVHOST_CMD). On Windows the plug-in asks the system for the lead bytes of
# its ANSI code page, so a run with --codepage N gets a wine process whose
# system code page is N: wine takes it from the locale it is started in.
set -uo pipefail
exe="${VLM_ZVHOST_EXE:?VLM_ZVHOST_EXE names zvhost.exe}"

codepage=""
previous=""
for arg in "$@"; do
    case "$arg" in
        --codepage=*) codepage="${arg#--codepage=}" ;;
        *) if [ "$previous" = "--codepage" ]; then codepage="$arg"; fi ;;
    esac
    previous="$arg"
done

case "$codepage" in
    932) locale=ja_JP.UTF-8 ;;
    936) locale=zh_CN.UTF-8 ;;
    949) locale=ko_KR.UTF-8 ;;
    950) locale=zh_TW.UTF-8 ;;
    *) locale=en_US.UTF-8 ;;
esac

exec env -u LANG -u LANGUAGE LC_ALL="$locale" "${VLM_WINE:-wine}" "$exe" "$@"
