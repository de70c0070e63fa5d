#!/usr/bin/env bash
# Builds, once, the Windows libraries Varnel's 64-bit Windows build links to:
# Qt (Core, Gui, Widgets, Test, with the windows, offscreen and minimal
# platform plug-ins, the Windows styles and the image format plug-ins, JPEG
# included) and libjpeg-turbo, both as DLLs, cross-compiled with Debian's
# mingw-w64 (x86_64-w64-mingw32, posix threads) from Debian's own source
# packages of the very versions the host has installed, so the host's moc, rcc
# and uic match the Windows Qt. DLLs, because Qt is used under the LGPL: a
# user can put a Qt of their own beside the programs.
#
# Usage: scripts/windows/toolchain.sh [--check]
#   --check: only tells whether the cache is ready: prints its folder, exits 0
#   when it holds a finished build and 1 otherwise; installs and builds nothing.
#   Installs what is missing through apt (the cross compiler, Wine, Xvfb, the
#   host Qt tools), then builds into the cache folder
#     ${VARNEL_WIN64_CACHE:-~/.cache/varnel/win64-dll-qt<qt version>-jpeg<jpeg version>}
#   (the folders of older, static builds were named without "dll-": they are
#   left alone and never used).
#   and prints that folder on its last line. Nothing is rebuilt when the folder
#   holds a finished build: a stamp file, written last, tells it.
#   The cache is one install prefix for both libraries: configure the project with
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVARNEL_WIN64_CACHE=<folder>
#
# Environment:
#   VARNEL_WIN64_CACHE  the cache folder (default above)
#   VARNEL_WIN64_JOBS   parallel compile jobs (default: every core; the
#                       build runs under nice so other work keeps its share)
#
# A full build takes half an hour to an hour on two cores and needs about
# 6 GB of disk while it runs (sources and build folders, removed when it
# succeeds); the build logs stay in <cache>/logs. A build that stopped half-way resumes from
# its build folders. Far too slow for every CI run: run it by hand, or from
# the Windows build only.
set -euo pipefail
check_only=0
[ "${1:-}" = "--check" ] && check_only=1

say() { echo "toolchain.sh: $*" >&2; }
die() { say "error: $*"; exit 1; }

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
toolchain_file="$(cd "$here/../../cmake" && pwd)/mingw-w64-x86_64.cmake"
[ -f "$toolchain_file" ] || die "missing $toolchain_file"
stamp_name="varnel-win64.stamp"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# The cross compiler and the build tools; Wine, Xvfb and fonts for running the
# Windows programs; the host Qt, whose tools (moc, rcc, uic...) the cross
# build uses instead of building its own.
need=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
      cmake ninja-build nasm perl dpkg-dev
      qt6-base-dev qt6-base-dev-tools libjpeg62-turbo
      wine wine64 fonts-wine fonts-liberation xvfb xauth
      libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1 libxfixes3 libxinerama1 libgl1)
# One dpkg query for all of them keeps the run over a finished cache quick.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${need[@]}" 2>/dev/null |
             awk '/ ok installed$/ { sub(/:.*/, "", $1); print $1 }' || true)"
missing=()
for p in "${need[@]}"; do
  grep -qx "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] && [ $check_only -eq 0 ]; then
  say "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Build the versions the host has: the source package of a binary package
# carries the same version, less a binary-only rebuild suffix (+bN).
source_version() { dpkg-query -W -f='${Version}' "$1" | sed 's/+b[0-9]*$//'; }
upstream_version() { local v="${1#*:}"; v="${v%-*}"; echo "${v%%[+~]*}"; }
qt_src_version="$(source_version qt6-base-dev)"
jpeg_src_version="$(source_version libjpeg62-turbo)"
qt_version="$(upstream_version "$qt_src_version")"
jpeg_version="$(upstream_version "$jpeg_src_version")"

cache="${VARNEL_WIN64_CACHE:-$HOME/.cache/varnel/win64-dll-qt$qt_version-jpeg$jpeg_version}"
if [ -f "$cache/$stamp_name" ]; then
  echo "$cache"
  exit 0
fi
if [ $check_only -eq 1 ]; then
  echo "$cache"
  exit 1
fi

cache_root="$(dirname "$cache")"
mkdir -p "$cache_root"
cache="$(cd "$cache_root" && pwd)/$(basename "$cache")"
work="$cache_root/work-$(basename "$cache")"

# One build at a time for a cache folder; a second caller waits and then
# finds the stamp.
exec 9>"$cache_root/.$(basename "$cache").lock"
if ! flock -n 9; then
  say "another build of $cache is running; waiting for it"
  flock 9
fi
if [ -f "$cache/$stamp_name" ]; then
  echo "$cache"
  exit 0
fi

# A cache folder without a stamp is an unfinished build: start it again,
# but never empty a folder this script did not make.
marker="$cache/.varnel-win64-cache"
if [ -e "$cache" ] && [ -n "$(ls -A "$cache")" ] && [ ! -f "$marker" ]; then
  die "$cache is not empty and was not made by this script; move it away or set VARNEL_WIN64_CACHE"
fi
rm -rf "$cache"
mkdir -p "$cache/logs" "$work"
touch "$marker"
logs="$cache/logs"

jobs="${VARNEL_WIN64_JOBS:-$(nproc)}"
started=$SECONDS

# Runs a step with its output in logs/<name>.log; on failure shows the end of it.
step() {
  local name="$1"; shift
  local log="$logs/$name.log"
  say "$name (log: $log)"
  if ! "$@" >>"$log" 2>&1; then
    say "$name failed; the last lines of $log:"
    tail -n 40 "$log" >&2
    die "$name failed"
  fi
}

# --- Sources ------------------------------------------------------------------
has_source() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | grep -qx "Version: $2"
}
if ! has_source qt6-base "$qt_src_version" || ! has_source libjpeg-turbo "$jpeg_src_version"; then
  # apt only knows source packages from deb-src entries: add them beside the
  # deb ones, in both the deb822 and the one-line formats.
  say "adding deb-src entries to the apt sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -qE '^Types:.*deb-src' "$f" || $SUDO sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    if grep -qE '^deb[[:space:]]' "$f" && ! grep -qE '^deb-src[[:space:]]' "$f"; then
      grep -E '^deb[[:space:]]' "$f" | sed 's/^deb/deb-src/' | $SUDO tee -a "$f" >/dev/null
    fi
  done
  $SUDO apt-get update -qq
  has_source qt6-base "$qt_src_version" ||
    die "apt offers no source of qt6-base $qt_src_version (the host Qt's version)"
  has_source libjpeg-turbo "$jpeg_src_version" ||
    die "apt offers no source of libjpeg-turbo $jpeg_src_version"
fi

src="$work/src"
if [ ! -f "$src/.fetched" ]; then
  rm -rf "$src"
  mkdir -p "$src"
  # apt's download user must be able to write there when running as root.
  chmod 0777 "$src"
  step fetch-sources bash -c 'cd "$1" && apt-get source -q "qt6-base=$2" "libjpeg-turbo=$3"' \
    _ "$src" "$qt_src_version" "$jpeg_src_version"
  touch "$src/.fetched"
fi
qt_src="$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"
jpeg_src="$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
[ -n "$qt_src" ] && [ -f "$qt_src/CMakeLists.txt" ] || die "no unpacked qt6-base source in $src"
[ -n "$jpeg_src" ] && [ -f "$jpeg_src/CMakeLists.txt" ] || die "no unpacked libjpeg-turbo source in $src"

cross=(-G Ninja
       -DCMAKE_TOOLCHAIN_FILE="$toolchain_file"
       -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_INSTALL_PREFIX="$cache")

# --- libjpeg-turbo --------------------------------------------------------------
# The libjpeg 6.2 interface, as on Debian: libjpeg-62.dll, shared by Varnel's
# own decoder and Qt's JPEG plug-in.
step jpeg-configure cmake -S "$jpeg_src" -B "$work/jpeg-build" "${cross[@]}" \
  -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
step jpeg-build nice -n 10 cmake --build "$work/jpeg-build" --parallel "$jobs"
step jpeg-install cmake --install "$work/jpeg-build"

# --- Qt -------------------------------------------------------------------------
# Only what Varnel links: Core, Gui, Widgets, Test and their plug-ins.
# Debian's repack of qtbase leaves out the tablet and accessibility headers the
# Windows platform plug-in includes, so those two features are off; the plug-in
# does not build without OpenGL, so desktop OpenGL stays on. The Direct2D
# plug-in would compile the Windows one a second time for nothing; without
# Direct2D, Qt Gui leaves out the DirectWrite 3 font database that the Windows
# plug-in still refers to, so that goes too (the default GDI font database
# stays, and with it the fonts Wine offers). Zlib, libpng,
# PCRE2, HarfBuzz and FreeType come bundled with qtbase (inside the Qt DLLs);
# JPEG is the libjpeg-turbo above, found in the cache through the toolchain
# file, so one libjpeg serves both Qt and Varnel.
step qt-configure cmake -S "$qt_src" -B "$work/qt-build" "${cross[@]}" \
  -DVARNEL_WIN64_CACHE="$cache" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_accessibility=OFF \
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
  -DINPUT_opengl=desktop \
  -DFEATURE_jpeg=ON -DFEATURE_system_jpeg=ON \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
say "building Qt with $jobs jobs; follow it with: tail -f $logs/qt-build.log"
step qt-build nice -n 10 cmake --build "$work/qt-build" --parallel "$jobs"
step qt-install cmake --install "$work/qt-build"

# --- Notices --------------------------------------------------------------------
# The licence texts and the notices of the code bundled in Qt, for the Windows
# packages, taken while the sources and the build records are still here.
step notices perl "$here/collect-notices.pl" "$qt_src" "$work/qt-build" "$jpeg_src" \
  "$cache/notices" "$qt_src_version" "$jpeg_src_version"

# --- Done -----------------------------------------------------------------------
elapsed=$((SECONDS - started))
rm -rf "$work"
{
  echo "qt6-base=$qt_src_version"
  echo "libjpeg-turbo=$jpeg_src_version"
  echo "target=x86_64-w64-mingw32"
  echo "libraries=shared"
  echo "built=$(date -u +%Y-%m-%dT%H:%M:%SZ) in ${elapsed}s"
} >"$cache/$stamp_name.tmp"
mv "$cache/$stamp_name.tmp" "$cache/$stamp_name"
say "done in $((elapsed / 60)) min $((elapsed % 60)) s"
echo "$cache"
