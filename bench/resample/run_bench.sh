#!/usr/bin/env bash
# Times "varnel-fx resample Hermite" against ImageMagick and libvips, one thread
# each, file in and file out, on three sizes; prints medians and ratios. The
# small-picture case with CPU times as well is resample_small_bench beside it.
#
#   bench/resample/run_bench.sh [path/to/varnel-fx] [runs]
#
# Needs ImageMagick's convert and libvips's vips (Debian: imagemagick,
# libvips-tools). Pictures are made once in $BENCH_DIR (default: a folder under
# the system's temporary folder). CONVERT and VIPS choose other binaries.
set -euo pipefail

fx=${1:-varnel-fx}
runs=${2:-9}
convert=${CONVERT:-convert}
vips=${VIPS:-vips}
work=${BENCH_DIR:-${TMPDIR:-/tmp}/varnel-resample-bench}
mkdir -p "$work"

for tool in "$fx" "$convert" "$vips"; do
  command -v "$tool" > /dev/null || { echo "missing: $tool" >&2; exit 2; }
done

# name width height target-width target-height
cases=(
  "photo 6000 4000 512 341"
  "wide 600 100 1400 233"
  "half 1400 512 700 256"
)

make_picture() {  # name width height
  local file="$work/$1.bmp"
  [ -s "$file" ] || "$convert" -size "$2x$3" -seed 7 plasma:fractal -blur 0x1 -type TrueColor "BMP3:$file"
}

# Runs a command $runs times and prints the median wall time in milliseconds.
median_ms() {
  local times=() t0 t1
  "$@" > /dev/null 2>&1  # warm the caches
  for ((r = 0; r < runs; r++)); do
    t0=$EPOCHREALTIME
    "$@" > /dev/null 2>&1
    t1=$EPOCHREALTIME
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", (b - a) * 1000 }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

export VIPS_CONCURRENCY=1
export OMP_NUM_THREADS=1

printf '%-26s %12s %12s %12s %9s %9s\n' case varnel-fx/ms convert/ms vips/ms IM/fx vips/fx
for c in "${cases[@]}"; do
  read -r name w h tw th <<< "$c"
  make_picture "$name" "$w" "$h"
  in="$work/$name.bmp"
  fx_ms=$(median_ms "$fx" resample Hermite "$tw" "$th" "$in" "$work/out-fx.bmp")
  im_ms=$(median_ms "$convert" -limit thread 1 "$in" -filter Hermite -resize "${tw}x${th}!" "BMP3:$work/out-im.bmp")
  # vips resize takes a scale; --vscale gives the height its own.
  hs=$(awk -v a="$tw" -v b="$w" 'BEGIN { printf "%.10f", a / b }')
  vs=$(awk -v a="$th" -v b="$h" 'BEGIN { printf "%.10f", a / b }')
  vips_ms=$(median_ms "$vips" resize "$in" "$work/out-vips.bmp" "$hs" --vscale "$vs" --kernel linear)
  printf '%-26s %12s %12s %12s %9s %9s\n' "$name ${w}x$h -> ${tw}x$th" "$fx_ms" "$im_ms" "$vips_ms" \
    "$(awk -v a="$im_ms" -v b="$fx_ms" 'BEGIN { printf "%.1f", a / b }')" \
    "$(awk -v a="$vips_ms" -v b="$fx_ms" 'BEGIN { printf "%.1f", a / b }')"
done
