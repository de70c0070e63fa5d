#!/usr/bin/env bash
# Resamples one ordinary picture (640 x 480) to targets of extreme shape and
# prints, for each, the CPU time, the peak memory and the megapixels of the
# target: the cost should follow the pixels (about a second a megapixel at
# most), not the target's length.
#
#   bench/resample/extreme_shapes.sh [path/to/varnel-fx]
#
# Needs ImageMagick's convert (for the picture) and GNU time (/usr/bin/time).
set -euo pipefail

fx=${1:-varnel-fx}
convert=${CONVERT:-convert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$convert" -size 640x480 -seed 7 plasma:fractal -type TrueColor "BMP3:$work/photo.bmp"

# filter width height
cases=(
  "Lanczos3 1448 1448"
  "Box 1048576 2"
  "Lanczos3 2 1048576"
  "Lanczos3 200000 3"
  "Mitchell 5 150000"
  "Hermite 70000 40"
  "Triangle 16000000 2"
)

printf '%-28s %10s %10s %10s\n' case "CPU s" "peak MB" "target MP"
for c in "${cases[@]}"; do
  read -r filter w h <<< "$c"
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$fx" resample "$filter" "$w" "$h" "$work/photo.bmp" "$work/out.bmp" \
    > /dev/null 2> "$work/err" || { echo "$c: $(cat "$work/err")"; continue; }
  read -r user sys peak < "$work/time"
  printf '%-28s %10.2f %10.0f %10.2f\n' "$c" "$(echo "$user + $sys" | bc)" "$(echo "$peak / 1024" | bc)" \
    "$(echo "$w * $h / 1000000" | bc -l)"
  rm -f "$work/out.bmp"
done
