#!/usr/bin/env bash
# Installs what is missing, builds Varnel (Release) and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" run
# Only the program: the tests and benchmarks wait for the test command.
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=Release --target Varnel
exe="$root/build/release/app/Varnel"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
fi

# No display: run Varnel on a virtual screen and share it on a loopback VNC port.
port=${VARNEL_VNC_PORT:-5900}
echo "No display is available (DISPLAY is not set)."
echo "Varnel runs on a virtual screen; see it with a VNC viewer at 127.0.0.1:$port"
echo "(for instance: vncviewer 127.0.0.1:$port). Close Varnel or press Ctrl+C to stop."
export VARNEL_VNC_PORT=$port
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  x11vnc -display "$DISPLAY" -localhost -rfbport "$VARNEL_VNC_PORT" -forever -nopw -quiet -bg >/dev/null 2>&1
  "$0"' "$exe"
