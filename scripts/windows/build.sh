#!/usr/bin/env bash
# Builds Varnel for 64-bit Windows: Varnel.exe, varnel-fx.exe and its helper,
# and the test programs, cross-compiled with mingw-w64 against the Windows Qt
# and libjpeg-turbo of the cache that scripts/windows/toolchain.sh makes (it is
# built first when missing: an hour or more; nothing to do when it is there).
#
# Usage: scripts/windows/build.sh [DIR] [cmake options...] [--target NAME...]
#   DIR: the build folder, default build/win64 (relative to the checkout).
#   The programs run under Wine: scripts/windows/wine.sh PROGRAM.exe, and
#   ctest in DIR runs the tests through it. scripts/windows/package.sh makes
#   the portable folder and its zip; scripts/windows/test.sh runs everything.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir=build/win64
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
  dir="$1"
  shift
fi
options=(); targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ]; then targets+=(--target "$2"); shift 2
  else options+=("$1"); shift
  fi
done

cache="$("$root/scripts/windows/toolchain.sh" | tail -n 1)"
[ -f "$cache/varnel-win64.stamp" ] || { echo "build.sh: no finished Windows tool chain in $cache" >&2; exit 1; }

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root"
fi
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DVARNEL_WIN64_CACHE="$cache" \
  "${launcher[@]}" "${options[@]}" >/dev/null
cmake --build "$root/$dir" --parallel "$(nproc)" "${targets[@]}"
