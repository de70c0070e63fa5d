#!/usr/bin/env bash
# Installs what is missing, builds Varnel and runs the whole test suite headless,
# first in a Release build, then in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer.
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
