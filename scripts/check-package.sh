#!/usr/bin/env bash
# Tries the Debian package as a new user would, on a throwaway Debian machine
# (it installs packages and adds a user): run as root, for instance in a fresh
# root made by debootstrap.
# Usage: scripts/check-package.sh dist/varnel_*.deb [JPEG [8-BIT-BMP]]
#
# It installs the package with apt, then as a new normal user, on a virtual
# screen: starts Varnel and checks that it stays up, browses for a JPEG, sends
# it, opens the composer and creates a picture, and runs varnel-fx. It then
# lists every file written outside that user's home during the run (there
# should be none).
set -euo pipefail
deb=$(realpath "$1")
jpeg=${2:-}
palette=${3:-}
[ "$(id -u)" -eq 0 ] || { echo "run as root on a throwaway machine" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "$deb"  # Depends alone must do
# The tools of the check itself: a virtual screen and a way to press buttons.
apt-get install -y -qq --no-install-recommends xvfb xauth xdotool >/dev/null
id tryout >/dev/null 2>&1 || useradd -m tryout
home=/home/tryout
work=$(mktemp -d)
chmod 755 "$work"
if [ -n "$jpeg" ]; then cp "$jpeg" "$work/photo.jpg"; chmod 644 "$work/photo.jpg"; fi
if [ -n "$palette" ]; then cp "$palette" "$work/palette.bmp"; chmod 644 "$work/palette.bmp"; fi

stamp=$(mktemp)
sleep 1
runuser -u tryout -- env -i HOME=$home PATH=/usr/bin:/bin WORK="$work" bash -euo pipefail -c '
  cd "$HOME"
  echo "== varnel-fx"
  if command -v varnel-fx >/dev/null; then
  varnel-fx --version || echo "(no --version)"
  varnel-fx resample --help >/dev/null && echo "resample --help: exit 0" || echo "resample --help: exit $?"
  varnel-fx compose --mode "Two way gradient" --color1 "#1C3F8C" --color2 "#A8D8F0" --size 400x40 --no-picture grad.bmp
  varnel-fx flip grad.bmp - > flipped.bmp && echo "flip to standard output: $(stat -c %s flipped.bmp) bytes" || echo "flip IN -: exit $?"
  varnel-fx compose --picture grad.bmp --size 500x50 --mode 5 composed.bmp && echo "compose: $(stat -c %s composed.bmp) bytes"
  if [ -f "$WORK/palette.bmp" ]; then  # a layout that varnel-fx hands to its helper
    varnel-fx compose --picture "$WORK/palette.bmp" --size 300x80 --mode 2 palette-composed.bmp &&
      echo "compose (through varnel-fx-qt): $(stat -c %s palette-composed.bmp) bytes"
  fi
  if [ -f "$WORK/photo.jpg" ]; then
    varnel-fx convert "$WORK/photo.jpg" photo.bmp && echo "convert: $(stat -c %s photo.bmp) bytes"
  fi
  else echo "varnel-fx is not installed"; fi

  echo "== Varnel, offscreen"
  QT_QPA_PLATFORM=offscreen Varnel & pid=$!
  sleep 5
  kill -0 $pid && echo "Varnel is up after 5 s" || { echo "Varnel ended early"; exit 1; }
  kill $pid; wait $pid || true

  if [ -f "$WORK/photo.jpg" ]; then
    echo "== Varnel on a virtual screen: Browse Image (a JPEG), Image > IE, Create Image"
    xvfb-run -a -s "-screen 0 1024x768x24" bash -euo pipefail -c "
      Varnel & pid=\$!
      for _ in \$(seq 50); do w=\$(xdotool search --name \"^Varnel\" | head -n1) && [ -n \"\$w\" ] && break; sleep 0.2; done
      xdotool windowmove \$w 0 0; sleep 1
      # the buttons of the cool bar, below the menu bar: Browse Image, Image > IE, ..., Create Image
      xdotool mousemove 46 40 click 1; sleep 2
      xdotool type --delay 20 \"$WORK/photo.jpg\"; xdotool key Return; sleep 2
      xdotool mousemove 120 40 click 1; sleep 2
      xdotool key Return; sleep 1
      xdotool mousemove 342 40 click 1; sleep 3
      # the composer, at the top left of the screen: Create
      xdotool mousemove 456 40 click 1; sleep 3
      kill \$pid"
    echo "settings file: $(iconv -f UTF-16 -t UTF-8 .config/Varnel/registry.reg | grep BackBitmap || true)"
  fi
  echo "== files in the home folder"
  find "$HOME" -type f -newer "$HOME/.profile" -printf "%P\n" | sort
'
echo "== files written outside $home during the run"
find / -xdev -newer "$stamp" -type f \
  -not -path "$home/*" -not -path '/proc/*' -not -path '/sys/*' -not -path '/dev/*' -not -path '/run/*' \
  -not -path '/tmp/*' -not -path '/var/tmp/*' -print | sort
rm -f "$stamp"
