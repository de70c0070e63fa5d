#!/usr/bin/env bash
# Checks that a Windows build of the resampler computes the same bits as this
# machine's: builds resample-digest natively and with the mingw-w64 cross
# compiler (the resampler's files only, no toolkit), runs the Windows program
# under Wine, and compares the two outputs line by line, also with long double
# arithmetic at 53 bits (as Windows starts its threads).
#
#   tools/resample-digest/cross-check.sh [resample-digest options...]
#
# Needs g++, x86_64-w64-mingw32-g++-posix and wine (Debian: g++-mingw-w64-x86-64-posix,
# wine64). CXX and MINGW_CXX choose other compilers, WINEPREFIX another Wine
# folder (default: one under the system's temporary folder; the first start
# takes a while). Exit status: 0 same bits, 1 a difference (shown), 2 a tool missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cxx=${CXX:-g++}
mingw=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/varnel-wine}
export WINEDEBUG=-all
for tool in "$cxx" "$mingw" wine; do
  command -v "$tool" > /dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources=("$root/tools/resample-digest/resample_digest.cpp" "$root"/graphics/pixels/resample_*.cpp)
# The flags of a Release build, with the resampler's -ffp-contract=off.
flags=(-std=c++20 -O3 -DNDEBUG -ffp-contract=off -I"$root")
"$cxx" "${flags[@]}" "${sources[@]}" -o "$work/digest"
"$mingw" "${flags[@]}" -static "${sources[@]}" -o "$work/digest.exe"

"$work/digest" "$@" > "$work/native.txt" || true
"$work/digest" "$@" --x87-double > "$work/native-53.txt" || true
wine "$work/digest.exe" "$@" 2> /dev/null | tr -d '\r' > "$work/windows.txt" || true
wine "$work/digest.exe" "$@" --x87-double 2> /dev/null | tr -d '\r' > "$work/windows-53.txt" || true

status=0
# same FILE NAME: FILE must hold exactly the native lines.
same() {
  if cmp -s "$work/native.txt" "$work/$1"; then
    echo "same bits: $2 ($(wc -l < "$work/$1") lines)"
  else
    echo "differs: $2" >&2
    diff "$work/native.txt" "$work/$1" | head -40 >&2
    status=1
  fi
}
same native-53.txt "native build at 53-bit x87 precision"
same windows.txt "Windows build"
same windows-53.txt "Windows build at 53-bit x87 precision"
# Each line also compares the vector code with the plain code.
if grep -q MISMATCH "$work/native.txt"; then
  echo "the vector and the plain code differ:" >&2
  grep MISMATCH "$work/native.txt" | head -20 >&2
  status=1
fi
exit $status
