#!/usr/bin/env bash
# Builds Varnel for 64-bit Windows and tests it under Wine, on one virtual
# screen (Xvfb) and in the Wine prefix of the build folder (build/win64/wine):
#   1. the test programs (.exe), through ctest;
#   2. the package (scripts/windows/package.sh): Qt as DLLs with its plug-ins,
#      every DLL that its programs and DLLs load, the notices and licence
#      texts; from here on programs run with no search path into the build;
#   3. varnel-fx.exe of the package against the Linux build's varnel-fx, byte
#      for byte (scripts/windows/fx-identity.sh);
#   4. the package unpacked into a folder whose path holds spaces and
#      characters outside any code page, where varnel-fx.exe and its helper
#      run and Varnel.exe is driven as a user would: "Browse Image" (a JPEG),
#      "Image > IE", "Delete Img", each change of
#      HKCU\Software\Microsoft\Internet Explorer\Toolbar\BackBitmap read back
#      with Wine's reg tool (`reg query` for the log, `reg export` for the
#      exact text); last the about box is opened and photographed;
#   5. the setup program (scripts/windows/setup.sh) in a fresh Wine prefix:
#      silent install, the files, shortcut and uninstall key, the installed
#      Varnel.exe driven (its working files in %APPDATA%\Varnel), an upgrade
#      by a higher version, an older setup refused, the silent uninstall (the
#      user's data stays), and an install into a folder chosen with /D=.
# The Windows tool chain is built first when its cache is missing (about an
# hour, see toolchain.sh). Exit status: 0 when every step passed.
#
# Usage: scripts/windows/test.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build=build/win64
out="$root/$build/test-results"

# What the Linux build needs (its varnel-fx is the reference), and the tools
# the checks below drive the programs and read their files with.
"$root/scripts/setup.sh" windows-test
echo "== Windows build (tool chain cache first when missing)"
"$root/scripts/windows/build.sh" "$build"
# The Linux varnel-fx that the Windows one is compared with.
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=Release --target varnel-fx --target varnel-fx-qt >/dev/null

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

win_path() { echo "Z:$(echo "$1" | tr / '\\')"; }

# From here on only packaged programs run: they must find every DLL beside
# them, so wine.sh gives them no search path into the build's tool chain.
export VARNEL_WINE_DLLS=""

step "The package: Qt as DLLs, every DLL there, the notices"
zip="$("$root/scripts/windows/package.sh" "$build" | tail -n 1)"
# Unpacked twice: the checks and the byte-for-byte comparison (whose batch
# file cmd reads in the console's code page) use a plain folder, the odd-name
# run and the driven Varnel.exe one named with spaces and non-ASCII characters.
unzip -q "$zip" -d "$out/package"
app="$out/package/Varnel"
odd="$out/Programme ä 日本"
mkdir -p "$odd"
unzip -q "$zip" -d "$odd"
odd_app="$odd/Varnel"
contents_ok=1
for f in Varnel.exe varnel-fx.exe varnel-fx-qt.exe Varnel.hlp Varnel_de.hlp README.md LICENSE THIRD-PARTY-NOTICES.txt \
         Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libjpeg-62.dll \
         libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
         platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll \
         licenses/Qt/LGPL-3.0-only.txt licenses/Qt/GPL-3.0-only.txt licenses/Qt/THIRD-PARTY.txt \
         licenses/libjpeg-turbo/LICENSE.md licenses/libjpeg-turbo/README.ijg \
         licenses/MinGW-w64/gcc-runtime.txt licenses/MinGW-w64/mingw-w64.txt licenses/MinGW-w64/GPL-3.0.txt; do
  [ -s "$app/$f" ] || { echo "FAILED: the package has no $f"; contents_ok=0; }
done
[ -e "$app/Uninstall.exe" ] && { echo "FAILED: the portable package holds an uninstaller"; contents_ok=0; }
# Qt is loaded, not linked in: the programs name its DLLs.
x86_64-w64-mingw32-objdump -p "$app/Varnel.exe" >"$out/Varnel.exe.headers"
grep -q 'DLL Name: Qt6Widgets.dll' "$out/Varnel.exe.headers" ||
  { echo "FAILED: Varnel.exe does not load Qt6Widgets.dll"; contents_ok=0; }
# Every DLL a program or DLL of the package loads is in the package or is
# one of the system's (Wine's system32 stands in for Windows').
system32="$VARNEL_WINEPREFIX/drive_c/windows/system32"
while IFS= read -r -d '' binary; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r'); do
    # api-ms-win-* names are API sets, which the Windows loader maps to its own DLLs.
    [[ "${dll,,}" == api-ms-win-* ]] && continue
    [ -n "$(find "$app" "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] ||
      { echo "FAILED: ${binary#$app/} loads $dll, which is neither in the package nor a system DLL"; contents_ok=0; }
  done
done < <(find "$app" \( -iname '*.exe' -o -iname '*.dll' \) -print0)
# The notices name what the package holds, in their actual versions.
cache="$(sed -n 's/^VARNEL_WIN64_CACHE:[A-Z]*=//p' "$root/$build/CMakeCache.txt")"
qt_version="$(sed -n 's/^qt=//p' "$cache/notices/versions.txt")"
for text in "Qt ${qt_version%%+*}" "libjpeg-turbo" "Independent JPEG Group" "GCC Runtime Library Exception" \
            "LGPL-3.0-only" "qt6-base $qt_version"; do
  grep -q "$text" "$app/THIRD-PARTY-NOTICES.txt" ||
    { echo "FAILED: THIRD-PARTY-NOTICES.txt does not mention \"$text\""; contents_ok=0; }
done
for piece in FreeType HarfBuzz LibPNG PCRE2 zlib; do
  grep -qi "^.*$piece" "$app/licenses/Qt/THIRD-PARTY.txt" ||
    { echo "FAILED: licenses/Qt/THIRD-PARTY.txt lacks $piece"; contents_ok=0; }
done
[ $contents_ok -eq 1 ] && echo "the package holds Qt as DLLs with its plug-ins, every DLL it loads, and the notices" ||
  failed+=("package contents")

step "varnel-fx.exe of the package against the Linux varnel-fx"
if ! "$root/scripts/windows/fx-identity.sh" "$root/build/release/tools/varnel-fx/varnel-fx" \
     "$app/varnel-fx.exe" "$out/fx-identity"; then
  failed+=("varnel-fx identity")
fi

step "The package, run from a folder with spaces and non-ASCII characters"
package_ok=1
# Pictures of the comparison's corpus: a colour JPEG, and a grey one, whose
# 8-bit bitmap varnel-fx.exe hands to its helper, which it must find there.
cp "$out/fx-identity/in/plain.jpg" "$out/picture.jpg" || package_ok=0
"$wine_sh" "$odd_app/varnel-fx.exe" convert "$out/picture.jpg" "$odd/picture ä.bmp" &&
  "$wine_sh" "$odd_app/varnel-fx.exe" flip "$odd/picture ä.bmp" "$odd/flipped ä.bmp" || package_ok=0
"$wine_sh" "$odd_app/varnel-fx.exe" convert "$out/fx-identity/in/grey.jpg" "$odd/grey 日本.bmp" &&
  "$wine_sh" "$odd_app/varnel-fx.exe" flip "$odd/grey 日本.bmp" "$odd/grey flipped.bmp" || package_ok=0
for f in "picture ä.bmp" "flipped ä.bmp" "grey 日本.bmp" "grey flipped.bmp"; do
  [ "$(head -c 2 "$odd/$f" 2>/dev/null)" = BM ] || { echo "missing or no bitmap: $odd/$f"; package_ok=0; }
done
# The JPEG writer is Qt's plug-in: it must be found beside the programs.
"$wine_sh" "$odd_app/varnel-fx.exe" flip "$odd/picture ä.bmp" "$odd/flipped.jpg" &&
  [ "$(head -c 3 "$odd/flipped.jpg" | od -An -tx1 | tr -d ' ')" = ffd8ff ] ||
  { echo "FAILED: no JPEG written by the package's varnel-fx.exe"; package_ok=0; }
[ $package_ok -eq 1 ] && echo "varnel-fx.exe and its helper ran from $odd" || failed+=("package folder")

toolbar='HKCU\Software\Microsoft\Internet Explorer\Toolbar'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnel'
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

# drive_varnel NAME PROGRAM_FOLDER WORKING_FOLDER WORKING_FOLDER_AS_SEEN [--keep]
# Starts Varnel.exe of PROGRAM_FOLDER in the current WINEPREFIX and works it by
# keyboard: "Browse Image" (the JPEG), "Image > IE", which must write
# ImgFromJpg.bmp into WORKING_FOLDER (a host path; the program sees it as
# WORKING_FOLDER_AS_SEEN) and send that, then "Delete Img" (unless --keep)
# and the about box. Screenshots go to $out/NAME-*.png.
drive_varnel() {
  local name="$1" folder="$2" working="$3" seen="$4" keep="${5:-}" ok=1
  (cd "$folder" && exec "$wine_sh" --prefix "$WINEPREFIX" "$folder/Varnel.exe") >"$out/$name.log" 2>&1 &
  local pid=$!
  window="$(timeout 180 xdotool search --sync --onlyvisible --name '^Varnel$' | head -n 1 || true)"
  if [ -z "$window" ]; then
    echo "FAILED: $name: no Varnel window appeared"
    ok=0
  else
    sleep 3
    import -window root "$out/$name-started.png" 2>/dev/null || true
    # The menu bar by keyboard (Alt, then arrows): "Browse Image", "Image > IE",
    # "Delete Img", "Create Image", "Browsers", "Help".
    focus_main
    keys alt Return                               # Browse Image
    sleep 3
    timeout 60 xdotool type --delay 50 "$(win_path "$out/picture.jpg")" || true
    keys Return
    focus_main
    keys alt Right Return                         # Image > IE
    import -window root "$out/$name-sent.png" 2>/dev/null || true
    keys Return                                   # the reminder to restart the browser
    expect_value "$name: after Image > IE" "$seen\\ImgFromJpg.bmp" || ok=0
    [ -f "$working/ImgFromJpg.bmp" ] && [ "$(head -c 2 "$working/ImgFromJpg.bmp")" = BM ] ||
      { echo "FAILED: $name: no ImgFromJpg.bmp in $working"; ok=0; }
    if [ "$keep" != "--keep" ]; then
      focus_main
      keys alt Right Right Return                 # Delete Img
      expect_value "$name: after Delete Img" "" || ok=0
    fi
    focus_main
    keys alt Right Right Right Right Right Return Return  # Help > About Varnel
    import -window root "$out/$name-about.png" 2>/dev/null && echo "the about box: $out/$name-about.png"
    keys Escape
  fi
  kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  timeout 60 wineserver -w || true
  return $((1 - ok))
}

step "Varnel.exe of the package driven as a user would"
wine reg add "$toolbar" /v BackBitmap /t REG_SZ /d "$(win_path "$odd/picture ä.bmp")" /f >/dev/null
drive_varnel package "$odd_app" "$odd_app" "$(win_path "$odd_app")" || failed+=("Varnel.exe driven")
wineserver -p || true

step "The setup program: install, upgrade, uninstall in a fresh Wine prefix"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/$build/CMakeCache.txt")"
higher="${version%.*}.$(( ${version##*.} + 1 ))"
setup="$("$root/scripts/windows/setup.sh" "$build" | tail -n 1)"
upgrade="$("$root/scripts/windows/setup.sh" "$build" --version "$higher" --output "$out/Varnel-$higher-setup.exe" | tail -n 1)"
setup_ok=1
fail() { echo "FAILED: $*"; setup_ok=0; }
(
  export WINEPREFIX="$out/setup-prefix"
  rm -rf "$WINEPREFIX"
  "$wine_sh" --prefix "$WINEPREFIX" cmd /c exit 0 || true
  user="$(id -un)"
  programs="$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Varnel"
  appdata="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Varnel"
  shortcut="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Varnel.lnk"
  key_value() { wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
  same_files() {  # the installed folder holds the package's files and the uninstaller
    diff <(unzip -Z1 "$zip" | sed -n 's|^Varnel/\(.*[^/]\)$|\1|p' | LC_ALL=C sort) \
         <(cd "$programs" && find . -type f ! -name Uninstall.exe | sed 's|^\./||' | LC_ALL=C sort) >"$out/setup-files.diff" ||
      { echo "FAILED: the installed files differ from the package's ($out/setup-files.diff)"; return 1; }
  }

  wine "$setup" /S || fail "the silent setup ended with status $?"
  same_files || setup_ok=0
  [ -f "$programs/Uninstall.exe" ] || fail "no Uninstall.exe in $programs"
  [ -f "$shortcut" ] || fail "no Start-menu shortcut"
  [ "$(key_value DisplayName)" = Varnel ] || fail "uninstall key: DisplayName \"$(key_value DisplayName)\""
  [ "$(key_value DisplayVersion)" = "$version" ] || fail "uninstall key: DisplayVersion \"$(key_value DisplayVersion)\""
  [ "$(key_value Publisher)" = Keltmoor ] || fail "uninstall key: Publisher \"$(key_value Publisher)\""
  [ "$(key_value UninstallString)" = "\"C:\\users\\$user\\AppData\\Local\\Programs\\Varnel\\Uninstall.exe\"" ] ||
    fail "uninstall key: UninstallString $(key_value UninstallString)"
  [ "$(key_value DisplayIcon)" = "C:\\users\\$user\\AppData\\Local\\Programs\\Varnel\\Varnel.exe,0" ] ||
    fail "uninstall key: DisplayIcon $(key_value DisplayIcon)"
  [ $(( $(key_value EstimatedSize) )) -gt 1000 ] || fail "uninstall key: EstimatedSize $(key_value EstimatedSize)"
  wine reg query "$uninstall_key" | tr -d '\r' >"$out/uninstall-key.txt"

  # Installed, Varnel keeps its working files in the user's data folder.
  drive_varnel installed "$programs" "$appdata" "C:\\users\\$user\\AppData\\Roaming\\Varnel" --keep || setup_ok=0
  [ -e "$programs/ImgFromJpg.bmp" ] && fail "the installed Varnel wrote into its program folder"
  sent="$(back_bitmap)"

  wine "$upgrade" /S || fail "the upgrade ended with status $?"
  [ "$(key_value DisplayVersion)" = "$higher" ] || fail "after the upgrade: DisplayVersion \"$(key_value DisplayVersion)\""
  same_files || setup_ok=0
  [ -f "$shortcut" ] || fail "no Start-menu shortcut after the upgrade"
  [ "$(ls "$(dirname "$programs")")" = Varnel ] || fail "the upgrade made a second program folder"
  # An older setup leaves a newer installation alone when silent.
  status=0; wine "$setup" /S || status=$?
  [ $status -ne 0 ] && [ "$(key_value DisplayVersion)" = "$higher" ] ||
    fail "the older setup went over the newer installation (status $status)"

  wine "$programs/Uninstall.exe" /S || fail "the silent uninstall ended with status $?"
  # The uninstaller runs from a copy of itself that outlives the call.
  for _ in $(seq 1 120); do [ -e "$programs" ] || break; sleep 0.5; done
  [ -e "$programs" ] && fail "left in the program folder: $(cd "$programs" && find . | tr '\n' ' ')"
  wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall key is still there"
  [ -e "$shortcut" ] && fail "the Start-menu shortcut is still there"
  [ -f "$appdata/ImgFromJpg.bmp" ] || fail "the uninstall removed the user's ImgFromJpg.bmp"
  [ "$(back_bitmap)" = "$sent" ] || fail "the uninstall changed the browser setting: $(back_bitmap)"
  # A folder of the administrator's choice, named with a space.
  chosen="$WINEPREFIX/drive_c/Some Tools/Varnel"
  # /D= takes the rest of the command line as it stands, unquoted, as an
  # administrator types it: cmd hands it over so (wine would quote it), and
  # the setup goes to C:\ first, so that its own path needs no quotes.
  cp "$setup" "$WINEPREFIX/drive_c/varnel-setup.exe"
  wine cmd /c 'C:\varnel-setup.exe /S /D=C:\Some Tools\Varnel' || fail "the setup into a chosen folder ended with status $?"
  for _ in $(seq 1 120); do [ -f "$chosen/Uninstall.exe" ] && break; sleep 0.5; done
  [ -f "$chosen/Varnel.exe" ] && [ -f "$chosen/Uninstall.exe" ] || fail "nothing installed into $chosen"
  [ "$(key_value InstallLocation)" = 'C:\Some Tools\Varnel' ] ||
    fail "uninstall key: InstallLocation \"$(key_value InstallLocation)\" after /D="
  wine "$chosen/Uninstall.exe" /S || fail "the silent uninstall from $chosen ended with status $?"
  for _ in $(seq 1 120); do [ -e "$chosen" ] || break; sleep 0.5; done
  [ -e "$chosen" ] && fail "left in $chosen: $(cd "$chosen" && find . | tr '\n' ' ')"

  [ $setup_ok -eq 1 ] && echo "the setup installed, the higher one upgraded, the older one left it alone, the uninstaller removed it and kept the user's data; /D= chose the folder"
  wineserver -k 2>/dev/null || true
  exit $((1 - setup_ok))
) || failed+=("setup program")

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "Windows tests FAILED: ${failed[*]} (results in $out)"
  exit 1
fi
echo "Windows tests passed (results in $out)"
