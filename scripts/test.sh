#!/usr/bin/env bash
# Installs what is missing, builds Varnel and runs the whole test suite headless,
# first in a Release build, then in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer; last, each fuzz target runs for a short while
# (15 s) in a clang build of its own (scripts/fuzz.sh runs one for hours).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" test
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== Release build"
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=Release
(cd "$root/build/release" && ctest --output-on-failure -j "$jobs")

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
"$root/scripts/build.sh" build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_SANITIZE=ON
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
(cd "$root/build/asan" && ctest --output-on-failure -j "$jobs")

echo "== Fuzz targets (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer)"
# Only the targets and the libraries they use are built there.
"$root/scripts/build.sh" build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVARNEL_FUZZ=ON -DVARNEL_BUILD_TESTS=OFF \
  --target varnel_fuzz
(cd "$root/build/fuzz" && ctest --output-on-failure -j "$jobs")
