#!/usr/bin/env bash
# Makes docs/screenshot.png, the picture of the main window shown in the README:
# Varnel on a virtual screen, with a sample toolbar picture made by varnel-fx.
# Usage: scripts/screenshot.sh [OUT.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/docs/screenshot.png}")"
"$root/scripts/setup.sh" screenshot
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=Release --target Varnel --target varnel-fx

# A home of its own, so that the user's settings stay out of the picture.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$root/build/release/tools/varnel-fx/varnel-fx" compose --mode "Two way gradient" \
  --color1 '#1C3F8C' --color2 '#A8D8F0' --size 1024x64 --no-picture "$home/toolbar.bmp" >/dev/null
mkdir -p "$home/.config/Varnel"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"BackBitmap"="%s"\r\n\r\n' \
  "$home/toolbar.bmp" | iconv -f UTF-8 -t UTF-16 > "$home/.config/Varnel/registry.reg"

export HOME="$home" XDG_RUNTIME_DIR="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME
xvfb-run -a -s "-screen 0 1024x768x24" bash -euo pipefail -c '
  "$0" & pid=$!
  id=""
  for _ in $(seq 50); do
    # the main window: the one with a window class
    id=$(xwininfo -root -tree | grep -F "\"Varnel\": (\"" | awk "{print \$1; exit}" || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  sleep 2  # the first paint
  import -window "$id" "$1"
  kill "$pid"' "$root/build/release/app/Varnel" "$out"
echo "Wrote $out"
