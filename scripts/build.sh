#!/usr/bin/env bash
# Configures and builds one configuration.
# Usage: scripts/build.sh DIR [cmake options...] [--target NAME...]
# Without --target everything is built (the program, the tools, the tests and
# the benchmarks).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
options=(); targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ]; then targets+=(--target "$2"); shift 2
  else options+=("$1"); shift
  fi
done
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so that other checkouts share the cache.
  export CCACHE_BASEDIR="$root"
fi
cmake -S "$root" -B "$root/$dir" -G Ninja "${launcher[@]}" "${options[@]}" >/dev/null
cmake --build "$root/$dir" --parallel "$(nproc)" "${targets[@]}"
