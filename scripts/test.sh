#!/usr/bin/env bash
# Installs what is missing, builds Varnel and runs the whole test suite headless,
# first in a Release build, then in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer; last, each fuzz target runs for a short while
# (15 s) in a clang build of its own (scripts/fuzz.sh runs one for hours);
# then the Windows tests under Wine, when the Windows tool chain is built.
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

# The Windows build, under Wine, where the Windows tool chain is built already
# (building it takes an hour or more, so this command never does).
if cache="$("$root/scripts/windows/toolchain.sh" --check 2>/dev/null)"; then
  echo "== Windows build under Wine (tool chain in $cache)"
  "$root/scripts/windows/test.sh"
else
  echo "== Windows tests SKIPPED: the Windows tool chain is not built${cache:+ (no finished build in $cache)}."
  echo "   Build it once with scripts/windows/toolchain.sh (an hour or more), or run"
  echo "   scripts/windows/test.sh, which builds it first."
fi
