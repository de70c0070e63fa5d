#!/usr/bin/env bash
# Builds Varnel for 64-bit Windows and tests it under Wine, on one virtual
# screen (Xvfb) and in the Wine prefix of the build folder (build/win64/wine):
#   1. the test programs (.exe), through ctest;
#   2. varnel-fx.exe against the Linux build's varnel-fx, byte for byte
#      (scripts/windows/fx-identity.sh);
#   3. the package (scripts/windows/package.sh), unpacked into a folder whose
#      path holds spaces and characters outside any code page, where
#      varnel-fx.exe and its helper run and Varnel.exe is driven as a user
#      would: "Browse Image" (a JPEG), "Image > IE", "Delete Img", each change of
#      HKCU\Software\Microsoft\Internet Explorer\Toolbar\BackBitmap read back
#      with Wine's reg tool (`reg query` for the log, `reg export` for the
#      exact text); last the about box is opened and photographed.
# The Windows tool chain is built first when its cache is missing (an hour or
# more, see toolchain.sh). Exit status: 0 when every step passed.
#
# Usage: scripts/windows/test.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build=build/win64
out="$root/$build/test-results"

# What the Linux build needs (its varnel-fx is the reference).
"$root/scripts/setup.sh"
echo "== Windows build (tool chain cache first when missing)"
"$root/scripts/windows/build.sh" "$build"
# The Linux varnel-fx that the Windows one is compared with.
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=Release --target varnel-fx --target varnel-fx-qt >/dev/null
missing=()
for tool in xdotool:xdotool cjpeg:libjpeg-turbo-progs zip:zip unzip:unzip import:imagemagick iconv:libc-bin; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

rm -rf "$out"
mkdir -p "$out"
export LANG=C.UTF-8
# wine.sh hands QT_ settings on to the Windows programs: Varnel.exe must run on
# its own platform plug-in, whatever the caller chose for Linux programs
# (scripts/test.sh runs them off screen). CTest sets the tests' own.
unset QT_QPA_PLATFORM
export VARNEL_WINEPREFIX="$root/$build/wine"
export WINEPREFIX="$VARNEL_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_sh="$root/scripts/windows/wine.sh"

# One screen for every run, and one Wine server kept alive between them.
exec 8< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 30 display <&8 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
# A persistent server an earlier run or a developer left in this prefix would
# never end, and the wait below with it: the prefix is the build's own, so it goes.
wineserver -k 2>/dev/null || true
"$wine_sh" cmd /c exit 0 || true  # makes the prefix on the first run
# The server of that run lingers a few seconds; a persistent one replaces it
# (-p fails while another server of the prefix runs).
timeout 60 wineserver -w || wineserver -k 2>/dev/null || true
wineserver -p || true

failed=()
step() { echo; echo "== $*"; }

step "Test programs under Wine (ctest)"
if ! (cd "$root/$build" && ctest --output-on-failure --timeout 600 -j 2); then
  failed+=("test programs")
fi

step "varnel-fx.exe against the Linux varnel-fx"
if ! "$root/scripts/windows/fx-identity.sh" "$root/build/release/tools/varnel-fx/varnel-fx" \
     "$root/$build/tools/varnel-fx/varnel-fx.exe" "$out/fx-identity"; then
  failed+=("varnel-fx identity")
fi

step "The package, run from a folder with spaces and non-ASCII characters"
zip="$("$root/scripts/windows/package.sh" "$build" | tail -n 1)"
odd="$out/Programme ä 日本"
mkdir -p "$odd"
unzip -q "$zip" -d "$odd"
app="$odd/Varnel"
win_path() { echo "Z:$(echo "$1" | tr / '\\')"; }
package_ok=1
# Pictures of the comparison's corpus: a colour JPEG, and a grey one, whose
# 8-bit bitmap varnel-fx.exe hands to its helper, which it must find there.
cp "$out/fx-identity/in/plain.jpg" "$out/picture.jpg" || package_ok=0
"$wine_sh" "$app/varnel-fx.exe" convert "$out/picture.jpg" "$odd/picture ä.bmp" &&
  "$wine_sh" "$app/varnel-fx.exe" flip "$odd/picture ä.bmp" "$odd/flipped ä.bmp" || package_ok=0
"$wine_sh" "$app/varnel-fx.exe" convert "$out/fx-identity/in/grey.jpg" "$odd/grey 日本.bmp" &&
  "$wine_sh" "$app/varnel-fx.exe" flip "$odd/grey 日本.bmp" "$odd/grey flipped.bmp" || package_ok=0
for f in "picture ä.bmp" "flipped ä.bmp" "grey 日本.bmp" "grey flipped.bmp"; do
  [ "$(head -c 2 "$odd/$f" 2>/dev/null)" = BM ] || { echo "missing or no bitmap: $odd/$f"; package_ok=0; }
done
[ $package_ok -eq 1 ] && echo "varnel-fx.exe and its helper ran from $odd" || failed+=("package folder")

step "Varnel.exe driven as a user would"
toolbar='HKCU\Software\Microsoft\Internet Explorer\Toolbar'
back_bitmap() {  # the value as the registry holds it; "(absent)" without it
  # `reg query` prints through the console's code page, which loses characters
  # outside it: the exact text comes from `reg export` (UTF-16), its line of
  # `reg query` goes to the log.
  wine reg query "$toolbar" /v BackBitmap 2>/dev/null | tr -d '\r' | grep -ai 'BackBitmap' >>"$out/reg-query.log" || true
  rm -f "$out/toolbar.reg"
  wine reg export "$toolbar" "$(win_path "$out/toolbar.reg")" /y >/dev/null 2>&1 || { echo "(absent)"; return; }
  local line
  line="$(iconv -f UTF-16 -t UTF-8 "$out/toolbar.reg" | tr -d '\r' | grep -i '^"BackBitmap"=' || true)"
  if [ -z "$line" ]; then echo "(absent)"; return; fi
  line="${line#*=\"}"
  line="${line%\"}"
  printf '%s\n' "$line" | sed -e 's/\\\\/\\/g' -e 's/\\"/"/g'
}
expect_value() {  # expect_value WHAT VALUE
  local got
  for _ in $(seq 1 20); do
    got="$(back_bitmap)"
    [ "$got" = "$2" ] && { echo "ok: $1: BackBitmap = \"$got\""; return 0; }
    sleep 1
  done
  echo "FAILED: $1: BackBitmap = \"$got\", expected \"$2\""
  return 1
}
# Keys go to whichever window has the focus: a dialog the program opened
# keeps it until it closes, and Windows then gives it back to the main window.
# The main window is focused explicitly only where no dialog is open.
keys() { timeout 30 xdotool key --delay 200 "$@" || true; sleep 2; }
focus_main() { timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null ||
               timeout 10 xdotool windowfocus --sync "$window" || true; }
gui_ok=1
start_picture="$(win_path "$odd/picture ä.bmp")"
wine reg add "$toolbar" /v BackBitmap /t REG_SZ /d "$start_picture" /f >/dev/null
(cd "$app" && exec "$wine_sh" "$app/Varnel.exe") >"$out/varnel.log" 2>&1 &
varnel_pid=$!
window="$(timeout 180 xdotool search --sync --onlyvisible --name '^Varnel$' | head -n 1 || true)"
if [ -z "$window" ]; then
  echo "FAILED: no Varnel window appeared"
  gui_ok=0
else
  sleep 3
  import -window root "$out/started.png" 2>/dev/null || true
  # The menu bar by keyboard (Alt, then arrows): "Browse Image", "Image > IE",
  # "Delete Img", "Create Image", "Help".
  focus_main
  keys alt Return                               # Browse Image
  sleep 3
  timeout 60 xdotool type --delay 50 "$(win_path "$out/picture.jpg")" || true
  keys Return
  focus_main
  keys alt Right Return                         # Image > IE
  import -window root "$out/sent.png" 2>/dev/null || true
  keys Return                                   # the reminder to restart the browser
  expect_value "after Image > IE" "$(win_path "$app/ImgFromJpg.bmp")" || gui_ok=0
  [ -f "$app/ImgFromJpg.bmp" ] && [ "$(head -c 2 "$app/ImgFromJpg.bmp")" = BM ] ||
    { echo "FAILED: no ImgFromJpg.bmp in the program folder"; gui_ok=0; }
  focus_main
  keys alt Right Right Return                   # Delete Img
  expect_value "after Delete Img" "" || gui_ok=0
  focus_main
  keys alt Right Right Right Right Return Return  # Help > About Varnel
  import -window root "$out/about.png" 2>/dev/null && echo "the about box: $out/about.png"
  keys Escape
fi
kill "$varnel_pid" 2>/dev/null || true
wineserver -k 2>/dev/null || true
timeout 60 wineserver -w || true
wineserver -p || true
[ $gui_ok -eq 1 ] || failed+=("Varnel.exe driven")

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "Windows tests FAILED: ${failed[*]} (results in $out)"
  exit 1
fi
echo "Windows tests passed (results in $out)"
