#!/usr/bin/env bash
# Makes Varnel's setup program for Windows, dist/Varnel-<version>-setup.exe,
# with Debian's NSIS (makensis, installed when missing, as the rest of
# what the build needs) from the files of the
# Windows build's install: the programs, the Qt, libjpeg-turbo and runtime
# DLLs, the plug-ins, the help file, README, licence and third-party notices
# (scripts/windows/setup.nsi says what the setup does).
#
# Usage: scripts/windows/setup.sh [BUILD_DIR] [--version VERSION] [--output FILE]
#   BUILD_DIR: the Windows build, default build/win64 (built or brought up to
#   date first with scripts/windows/build.sh, which builds the tool chain
#   when it is missing).
#   VERSION: the version the setup installs as, four numbers; default the
#   program's. The tests make a higher one to try an upgrade.
#   FILE: where to write the setup program instead.
#   Prints the setup program's path on the last line.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir=build/win64
version=""
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --version) version="$2"; shift 2 ;;
    --output) out="$2"; shift 2 ;;
    -*) echo "setup.sh: unknown option $1" >&2; exit 2 ;;
    *) dir="$1"; shift ;;
  esac
done
"$root/scripts/setup.sh" windows >&2
"$root/scripts/windows/build.sh" "$dir" >&2

[ -n "$version" ] || version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/$dir/CMakeCache.txt")"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  { echo "setup.sh: the version must be four numbers, not \"$version\"" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/Varnel"
cmake --install "$root/$dir" --prefix "$stage" --strip >/dev/null

# The uninstaller's list: every file of the install, then its folders, the
# deepest first (each removed only when empty).
nsis_path() { printf '%s' "$1" | tr / '\\'; }
{
  echo "; Written by setup.sh: the files of Varnel $version's install."
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r f; do
    f="${f#./}"
    [[ "$f" == *[\"\$\`]* ]] && { echo "setup.sh: cannot name $f in the setup script" >&2; exit 1; }
    echo "Delete \"\$INSTDIR\\$(nsis_path "$f")\""
  done
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r d; do
    echo "RMDir \"\$INSTDIR\\$(nsis_path "${d#./}")\""
  done
} >"$work/files.nsh"

[ -n "$out" ] || out="$root/dist/Varnel-$version-setup.exe"
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
rm -f "$out"
makensis -V2 -NOCD \
  "-DVERSION=$version" "-DSTAGE=$stage" "-DFILES_NSH=$work/files.nsh" \
  "-DICON=$root/$dir/app/Varnel.ico" "-DPANEL=$root/$dir/setup/panel.bmp" "-DOUTFILE=$out" \
  "$root/scripts/windows/setup.nsi" >&2
echo "setup.sh: $(grep -c '^Delete' "$work/files.nsh") files in $out" >&2
echo "$out"
