#!/usr/bin/env bash
# Makes the portable Windows package: a zip of the program folder "Varnel"
# (Varnel.exe, varnel-fx.exe and its helper varnel-fx-qt.exe; the Qt,
# libjpeg-turbo and GCC runtime DLLs beside them and Qt's plug-ins in
# platforms\, styles\ and imageformats\; the help file, README.md, LICENSE,
# THIRD-PARTY-NOTICES.txt and the licence texts in licenses\). Unpacked
# anywhere, the folder runs as it is; Varnel writes its working pictures into
# it. scripts/windows/setup.sh makes the setup program from the same files.
#
# Usage: scripts/windows/package.sh [BUILD_DIR]
#   BUILD_DIR: the Windows build, default build/win64 (built or brought up to
#   date first with scripts/windows/build.sh).
#   Writes dist/Varnel-<version>-win64.zip and prints its path on the last line.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="${1:-build/win64}"
"$root/scripts/setup.sh" windows >&2
"$root/scripts/windows/build.sh" "$dir" >&2

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/$dir/CMakeCache.txt")"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
# Only the files of the install: the programs are stripped of their symbols.
cmake --install "$root/$dir" --prefix "$stage/Varnel" --strip >&2
mkdir -p "$root/dist"
zip="$root/dist/Varnel-$version-win64.zip"
rm -f "$zip"
(cd "$stage" && zip -q -r -X "$zip" Varnel)
echo "package.sh: $(unzip -Z1 "$zip" | grep -vc '/$') files in $zip" >&2
echo "$zip"
