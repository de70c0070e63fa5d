#!/usr/bin/env bash
# Runs the same varnel-fx commands with the Linux build and, under Wine, with
# the Windows build, and compares what they give byte for byte: the files
# written, standard output, standard error and the exit status. The commands
# cover every filter, every effect, every compose mode and JPEG conversion of
# a small corpus made here (24-bit bitmaps of awkward widths, and JPEG files
# of several kinds made from them with cjpeg), plus the BMP Suite's and the
# JPEG corpus's files from ../shared/testdata where that folder is present.
#
# Usage: scripts/windows/fx-identity.sh LINUX_FX WINDOWS_FX WORK
#   LINUX_FX    varnel-fx of a Linux build
#   WINDOWS_FX  varnel-fx.exe of the Windows build (varnel-fx-qt.exe beside it
#               takes the bitmap layouts varnel-fx leaves to its helper)
#   WORK        a folder for the corpus and the results (emptied first)
# Runs Windows programs through scripts/windows/wine.sh (its Wine prefix and
# DISPLAY rules). Needs perl and cjpeg (libjpeg-turbo-progs).
# Exit status: 0 all the same, 1 differences (listed), 2 usage or a tool missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
shared="$(cd "$here/../.." && pwd)/../shared/testdata"
[ $# -eq 3 ] || { echo "usage: $0 LINUX_FX WINDOWS_FX WORK" >&2; exit 2; }
linux_fx="$(realpath "$1")"
windows_fx="$(realpath "$2")"
work="$3"
for tool in perl cjpeg wine; do
  command -v "$tool" >/dev/null || { echo "fx-identity.sh: missing $tool" >&2; exit 2; }
done

[ -f "$(dirname "$windows_fx")/varnel-fx-qt.exe" ] ||
  echo "fx-identity.sh: no varnel-fx-qt.exe beside $windows_fx: the bitmap layouts it takes will differ"
rm -rf "$work"
mkdir -p "$work/in" "$work/linux/out" "$work/windows/out"
work="$(cd "$work" && pwd)"
cd "$work"

# ---- The corpus.
# bitmap NAME WIDTH HEIGHT: a 24-bit bottom-up bitmap with every byte of a row
# different from its neighbours', so that a pixel moved or mixed shows.
bitmap() {
  perl -e '
    my ($name, $w, $h) = @ARGV;
    my $stride = int(($w * 3 + 3) / 4) * 4;
    my $pixels = "";
    for my $y (0 .. $h - 1) {
      my $row = "";
      for my $x (0 .. $w - 1) {
        $row .= pack("C3", ($x * 37 + $y * 11) % 256, ($x * 5 + $y * 53 + 90) % 256, (($x ^ $y) * 29 + 7) % 256);
      }
      $pixels .= $row . ("\0" x ($stride - 3 * $w));
    }
    open(my $f, ">:raw", $name) or die "$name: $!";
    print $f pack("a2 V v v V", "BM", 54 + length($pixels), 0, 0, 54);
    print $f pack("V V V v v V V V V V V", 40, $w, $h, 1, 24, 0, length($pixels), 2835, 2835, 0, 0);
    print $f $pixels;
  ' "in/$1" "$2" "$3"
}
bitmap wide.bmp 97 23    # rows padded by one byte
bitmap tall.bmp 30 41    # rows padded by two
bitmap tile.bmp 13 7
bitmap pixel.bmp 1 1
cjpeg -quality 85 -outfile in/plain.jpg in/wide.bmp
cjpeg -quality 60 -sample 1x1 -outfile in/full-colour.jpg in/tall.bmp
cjpeg -quality 75 -sample 2x1 -progressive -outfile in/progressive.jpg in/wide.bmp
cjpeg -grayscale -outfile in/grey.jpg in/tall.bmp
cjpeg -restart 1 -optimize -outfile in/restarts.jpg in/wide.bmp
cp in/plain.jpg in/upper.JPG
cp in/wide.bmp in/bitmap.dat
effect_bmps=(wide.bmp tall.bmp)
suite_bmps=()
corpus_jpgs=(plain.jpg full-colour.jpg progressive.jpg grey.jpg restarts.jpg upper.JPG)
if [ -d "$shared" ]; then
  for f in "$shared"/bmpsuite/g/*.bmp "$shared"/bmpsuite/q/*.bmp; do
    [ -f "$f" ] && cp "$f" "in/suite-$(basename "$f")" && suite_bmps+=("suite-$(basename "$f")")
  done
  for f in "$shared"/jpeg/*.jpg "$shared"/jpeg/*.jpeg; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 2000000 ] && cp "$f" "in/$(basename "$f")" && corpus_jpgs+=("$(basename "$f")")
  done
else
  echo "fx-identity.sh: $shared is absent: the generated corpus only"
fi

# ---- The filters and background modes, as the program lists them: the
# filters from the message naming them all, the modes from compose --help.
mapfile -t filters < <("$linux_fx" resample '' 1 1 in/pixel.bmp OUT 2>&1 |
  sed -n "s/.*(one of \([^)]*\)).*/\1/p" | sed 's/, /\n/g')
mapfile -t modes < <("$linux_fx" compose --help | sed -n 's/^ \{24\}\([0-9]\{1,\}\) ".*/\1/p')
if [ ${#filters[@]} -eq 0 ] || [ ${#modes[@]} -eq 0 ]; then
  echo "fx-identity.sh: $linux_fx names no filters or no background modes" >&2
  exit 2
fi

# ---- The commands. Each case: a name, then varnel-fx's arguments, in which
# "in/NAME" is an input and "OUT" the result file. "<in/NAME" feeds standard
# input, ">OUT" takes the result from standard output.
cases=()
add() { cases+=("$(printf '%s\x1f' "$@")"); }
# Every layout the bitmap readers take, read and written again.
for f in "${suite_bmps[@]}"; do
  add "flip-$f" flip "in/$f" OUT
done
for f in "${effect_bmps[@]}"; do
  add "flip-$f" flip "in/$f" OUT
  add "mirror-blend-$f" mirror-blend "in/$f" OUT
  add "blend-edges-3-$f" blend-edges 3 "in/$f" OUT
  add "edge-gradient-0-$f" edge-gradient 0 "in/$f" OUT
  add "resample-down-$f" resample Mitchell 20 9 "in/$f" OUT
done
for filter in "${filters[@]}"; do
  add "resample-$filter-up" resample "$filter" 151 40 in/wide.bmp OUT
  add "resample-$filter-down" resample "$filter" 31 17 in/tall.bmp OUT
  add "resample-$filter-pixel" resample "$filter" 5 3 in/pixel.bmp OUT
done
add resample-to-one resample Box 1 1 in/wide.bmp OUT
add blend-edges-1 blend-edges 1 in/wide.bmp OUT
add blend-edges-0 blend-edges 0 in/wide.bmp OUT
add edge-gradient-5 edge-gradient 5 in/tall.bmp OUT
add edge-gradient-wider edge-gradient 500 in/tall.bmp OUT
for mode in "${modes[@]}"; do
  add "compose-$mode" compose --mode "$mode" --color1 '#203040' --color2 '#F0E0D0' --picture in/wide.bmp --tile in/tile.bmp OUT
  add "compose-$mode-placed" compose --mode "$mode" --color1 '#FF0000' --size 300x60 --gradient-offset 40 --merge 3 \
      --offset 17,-5 --stretch 120x50 --picture in/tall.bmp --tile in/tile.bmp OUT
  add "compose-$mode-no-picture" compose --mode "$mode" --size 90x30 --picture in/wide.bmp --no-picture OUT
done
add compose-limits compose --mode "Two way gradient" --size 1500x1500 --gradient-offset 2000 OUT
add compose-tile-only compose --mode 3 --size 50x20 --tile in/tile.bmp OUT
for f in "${corpus_jpgs[@]}"; do
  add "convert-$f" convert "in/$f" OUT
done
add convert-bmp-copy convert in/wide.bmp OUT
add convert-from-stdin convert - OUT "<in/plain.jpg"
add flip-through-pipes flip - - "<in/tall.bmp" ">OUT"
add convert-to-stdout convert in/grey.jpg - ">OUT"
add error-missing-input flip in/missing.bmp OUT
add error-not-a-jpeg convert in/bitmap.dat OUT
add error-wrong-arguments resample Nearest 10 10 in/wide.bmp OUT
add help resample --help

# Each build runs in a folder of its own (linux/, windows/), which it writes
# into (out/); the inputs are "../in/NAME", so that messages naming files read
# the same for both.
# Linux:
cd "$work/linux"
for c in "${cases[@]}"; do
  IFS=$'\x1f' read -r -a a <<<"$c"
  name="${a[0]}"
  args=() in_redirect=/dev/null out_redirect="out/$name.stdout"
  for x in "${a[@]:1}"; do
    case "$x" in
      "<"*) in_redirect="../${x#<}" ;;
      ">OUT") out_redirect="out/$name.bmp" ;;
      OUT) args+=("out/$name.bmp") ;;
      in/*) args+=("../$x") ;;
      *) args+=("$x") ;;
    esac
  done
  status=0
  "$linux_fx" "${args[@]}" <"$in_redirect" >"$out_redirect" 2>"out/$name.stderr" || status=$?
  echo "$name $status" >>status.txt
done
cd "$work"

# Windows: one batch file for all of them (one start of Wine). The paths keep
# their forward slashes, which Windows takes.
win_path() { echo "Z:$(echo "$1" | tr / '\\')"; }
{
  printf '@echo off\r\n'
  printf 'cd /d "%s"\r\n' "$(win_path "$work/windows")"
  for c in "${cases[@]}"; do
    IFS=$'\x1f' read -r -a a <<<"$c"
    name="${a[0]}"
    line="\"$(win_path "$windows_fx")\"" in_redirect=" <NUL" out_redirect="out\\$name.stdout"
    for x in "${a[@]:1}"; do
      case "$x" in
        "<"*) in_redirect=" <\"..\\$(echo "${x#<}" | tr / '\\')\"" ;;
        ">OUT") out_redirect="out\\$name.bmp" ;;
        OUT) line+=" \"out/$name.bmp\"" ;;
        in/*) line+=" \"../$x\"" ;;
        *) line+=" \"$x\"" ;;
      esac
    done
    run="$(printf '%s%s >"%s" 2>"out\\%s.stderr"' "$line" "$in_redirect" "$out_redirect" "$name")"
    printf '%s\r\n' "$run"
    # Status 9009 is cmd's own: it could not start the program at all (Wine
    # now and then answers "Sharing violation" to a start right after the
    # previous program ended). varnel-fx never ends so; such a command runs
    # once more, and is listed.
    printf 'if errorlevel 9009 if not errorlevel 9010 (\r\n'
    printf '>>retried.txt echo %s\r\n' "$name"
    printf '%s\r\n' "$run"
    printf ')\r\n'
    # The redirection first: "... 1>>file" would send stream 1 there.
    printf '>>status.txt echo %s %%ERRORLEVEL%%\r\n' "$name"
  done
} >cases.cmd
"$here/wine.sh" cmd /c "$(win_path "$work/cases.cmd")" </dev/null >wine.log 2>&1 || true
[ -f windows/status.txt ] && sed -i 's/\r$//; s/ *$//' windows/status.txt
if [ -f windows/retried.txt ]; then
  echo "Wine could not start varnel-fx.exe at the first try (cmd's status 9009) for these commands, which ran again:"
  tr -d '\r' <windows/retried.txt | sed 's/^/  /'
  grep -a . wine.log | sed 's/^/  wine: /' | head -5 || true
fi

# A name outside any code page, in a folder with spaces, written twice (the
# second run replaces the first file): given on the command line, as a user
# would type it.
odd="in/dossier é 日本"
mkdir -p "$odd"
cp in/wide.bmp "$odd/é 日本.bmp"
for system in linux windows; do
  if [ $system = linux ]; then run=("$linux_fx"); else run=("$here/wine.sh" "$windows_fx"); fi
  for pass in 1 2; do
    status=0
    "${run[@]}" mirror-blend "$odd/é 日本.bmp" "$odd/$system 日本.bmp" </dev/null >/dev/null 2>"$system/out/odd-names-$pass.stderr" || status=$?
    echo "odd-names-$pass $status" >>$system/status.txt
  done
  mv "$odd/$system 日本.bmp" "$system/out/odd-names.bmp" 2>/dev/null || true
done
cases+=(odd-names-1 odd-names-2)

# ---- The comparison.
different=0
if ! cmp -s linux/status.txt windows/status.txt; then
  echo "exit statuses differ (< Linux, > Windows):"
  diff linux/status.txt windows/status.txt | grep '^[<>]' | head -40 || true
  different=1
fi
for f in linux/out/*; do
  name="${f#linux/out/}"
  if [ ! -e "windows/out/$name" ]; then
    echo "only the Linux build wrote $name"
    different=1
  elif ! cmp -s "$f" "windows/out/$name"; then
    echo "differs: $name ($(cmp "$f" "windows/out/$name" 2>&1 | head -1))"
    different=1
  fi
done
for f in windows/out/*; do
  [ -e "linux/out/${f#windows/out/}" ] || { echo "only the Windows build wrote ${f#windows/out/}"; different=1; }
done
written=$(find linux/out -name '*.bmp' | wc -l)
if [ $different -eq 0 ]; then
  echo "varnel-fx: the Linux and Windows builds agree byte for byte on ${#cases[@]} commands ($written pictures written)"
fi
exit $different
