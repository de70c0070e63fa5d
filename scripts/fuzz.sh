#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build/fuzz) and runs one of them for a while.
# Usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
#        scripts/fuzz.sh list
#
# SECONDS defaults to 3600. The inputs a target finds interesting are kept in
# build/fuzz/fuzz-corpus/TARGET and grow from run to run (FUZZ_CORPUS names
# another folder); a finding is saved in the folder beside it, findings/, and
# the run stops there with a non-zero status. Replay one with
#   build/fuzz/tests/fuzz/TARGET FILE
# Extra options go to libFuzzer, for instance -jobs=2 -workers=2 for two
# processes at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
targets=(fuzz_bmp_read fuzz_jpeg_convert fuzz_store_format fuzz_credits_markup)
target=${1:-}
if [ -z "$target" ] || [ "$target" = list ] || [[ ! " ${targets[*]} " =~ " $target " ]]; then
  echo "Usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]"
  echo "Targets: ${targets[*]}"
  [ "$target" = list ] && exit 0
  exit 2
fi
seconds=${2:-3600}
shift $(( $# >= 2 ? 2 : 1 ))

"$root/scripts/setup.sh" test
"$root/scripts/build.sh" build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVARNEL_FUZZ=ON -DVARNEL_BUILD_TESTS=OFF \
  --target varnel_fuzz
exec bash "$root/tests/fuzz/run.sh" "$root/build/fuzz/tests/fuzz/$target" "$seconds" \
  "${FUZZ_CORPUS:-$root/build/fuzz/fuzz-corpus/$target}" "$@"
