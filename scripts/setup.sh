#!/usr/bin/env bash
# Installs what Varnel needs to build, run and test on Debian/Ubuntu, skipping
# what is already there.
# Usage: scripts/setup.sh [run|test|package|screenshot|windows|windows-test]
# (scripts/fuzz.sh uses the test set; the Windows scripts the windows sets,
# beside the cross tool chain that scripts/windows/toolchain.sh installs)
set -euo pipefail

# To build; fonts-liberation holds the faces the windows ask for in place of
# the Windows ones (the tests measure text in them); Qt Linguist's tools build
# the catalogues of Varnel's texts, and Qt's own catalogues translate its
# standard dialogs.
need=(qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
      libjpeg-dev libssl-dev libzip-dev pkg-config cmake g++ ninja-build fonts-liberation)
case "${1:-}" in
  run)  need+=(xvfb xauth x11vnc) ;;
  # the validators of the desktop entry and the AppStream metadata; clang
  # and its libFuzzer runtime for the fuzz targets
  test) need+=(xvfb xauth desktop-file-utils appstream clang libclang-rt-dev chromium firefox-esr imagemagick xdotool) ;;
  package) need+=(build-essential dpkg-dev debhelper lintian) ;;
  screenshot) need+=(xvfb xauth x11-utils imagemagick) ;;
  # the zip and the setup program (NSIS) of the Windows build
  windows) need+=(zip nsis) ;;
  # and what scripts/windows/test.sh drives and reads them with
  windows-test) need+=(zip nsis unzip xdotool libjpeg-turbo-progs imagemagick) ;;
esac

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
