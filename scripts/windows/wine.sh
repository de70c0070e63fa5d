#!/usr/bin/env bash
# Runs a program of the Windows build under Wine (64-bit), in a Wine prefix of
# its own. CTest runs the Windows tests through it (the tool chain file makes
# it the build's CMAKE_CROSSCOMPILING_EMULATOR), and so do the scripts here.
#
# Usage: scripts/windows/wine.sh [--prefix DIR] [--dlls FOLDERS] PROGRAM.exe [ARGUMENTS...]
#   DIR: the Wine prefix (the Windows "machine": its C: drive and registry),
#   made on first use; default $VARNEL_WINEPREFIX, else build/win64/wine.
#   FOLDERS: host folders, separated by ":", where the program finds the DLLs
#   it loads. Without the option, a program of a Windows build tree (a folder
#   above it holds the build's CMakeCache.txt) gets the folders the build
#   recorded there (the tool chain cache's DLLs and GCC's runtime); a packaged
#   program needs none, its DLLs are beside it. VARNEL_WINE_DLLS, where set (even empty),
#   stands for the option.
#   The exit status is the program's.
#
# Wine needs an X display even for console programs. Without DISPLAY the
# program runs on a virtual screen (Xvfb) of its own, and Wine's helper
# processes are waited for before that screen goes; scripts/windows/test.sh
# starts one screen for all its runs instead, which is much quicker.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
prefix="${VARNEL_WINEPREFIX:-$here/../../build/win64/wine}"
dlls="${VARNEL_WINE_DLLS-}"
dlls_given="${VARNEL_WINE_DLLS+1}"
while [ $# -ge 2 ]; do
  case "$1" in
    --prefix) prefix="$2"; shift 2 ;;
    --dlls) dlls="$2"; dlls_given=1; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--prefix DIR] [--dlls FOLDERS] PROGRAM.exe [ARGUMENTS...]" >&2; exit 2; }

if [ -z "$dlls_given" ] && [ -f "$1" ]; then
  dir="$(cd "$(dirname "$1")" && pwd)"
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  dlls="$(sed -n 's/^VARNEL_WINE_DLL_PATH:INTERNAL=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)"
fi
# Wine's search path for programs and DLLs, in Windows form (Z: is the root).
if [ -n "$dlls" ]; then
  winepath=""
  IFS=: read -r -a folders <<<"$dlls"
  for folder in "${folders[@]}"; do
    winepath+="${winepath:+;}Z:${folder//\//\\}"
  done
  export WINEPATH="$winepath"
fi

mkdir -p "$prefix"
export WINEPREFIX="$(cd "$prefix" && pwd)"
export WINEARCH=win64
# No prompts to install Wine's .NET or browser engine, and no debug chatter
# mixed into the programs' output.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEDEBUG="${WINEDEBUG:--all}"

if [ -z "${DISPLAY:-}" ]; then
  # xvfb-run gives the program a screen; the wrapper runs again inside it.
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --prefix "$WINEPREFIX" ${dlls_given:+--dlls "$dlls"} --wait-for-wine "$@"
fi
wait_for_wine=0
if [ "${1:-}" = "--wait-for-wine" ]; then
  wait_for_wine=1
  shift
fi

# The first run makes the prefix; one maker at a time (CTest runs tests in parallel).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot --init >/dev/null 2>&1 || true
    wineserver --wait || true
  fi
  exec 9>&-
fi

# Wine hands no QT_ variable of the host to Windows programs (they are meant
# for the host's Qt), except one written with a WINE prefix: QT_QPA_PLATFORM,
# QT_QPA_FONTDIR and the others set for a run are passed on that way.
for name in $(compgen -e); do
  [[ "$name" == QT_* ]] && export "WINE$name=${!name}"
done

# Wine starts its own helper processes (the desktop, explorer.exe) from the
# first program that needs them, and they inherit that program's standard
# streams: a pipe would stay open until they end, minutes later, and whoever
# reads it (CTest) would wait for them. Streams that are not a terminal are
# therefore files while the program runs, copied out when it ends.
status=0
if [ -t 1 ] && [ -t 2 ]; then
  wine "$@" || status=$?
else
  streams="$(mktemp -d)"
  trap 'rm -rf "$streams"' EXIT
  wine "$@" >"$streams/out" 2>"$streams/err" || status=$?
  cat "$streams/out"
  cat "$streams/err" >&2
fi
if [ $wait_for_wine -eq 1 ]; then
  wineserver --wait || true
fi
exit $status
