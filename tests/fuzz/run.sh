#!/usr/bin/env bash
# Runs one fuzz target for a while over its seeds.
# Usage: run.sh [--fresh] PROGRAM SECONDS CORPUS [libFuzzer options...]
#
# CORPUS is the folder where the target keeps the inputs it finds interesting
# (made when missing, kept between runs; --fresh empties it first, so that a
# run starts from the seeds alone and takes a bounded time). The seed folders
# and options come from PROGRAM.args, written by the build. A finding (the
# input that broke a promise, crashed, leaked or took too long) is saved in
# CORPUS/../findings/ and the run ends with a non-zero status; replay it with:
# PROGRAM FILE
set -euo pipefail
fresh=false
if [ "${1:-}" = --fresh ]; then fresh=true; shift; fi
program=$1 seconds=$2 corpus=$3
shift 3
name=$(basename "$program")
findings=$(dirname "$corpus")/findings
if $fresh; then rm -rf "$corpus"; fi
mkdir -p "$corpus" "$findings"
root="$(cd "$(dirname "$0")/../.." && pwd)"

options=() folders=()
while IFS= read -r line; do
  case "$line" in
    "") ;;
    -*) options+=("$line") ;;
    *) if [ -d "$line" ]; then folders+=("$line")
       else echo "$name: seed folder $line is missing; fuzzing without it"; fi ;;
  esac
done < "$program.args"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Caches that system libraries fill once (fonts) are no leaks of ours.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

echo "$name: fuzzing for $seconds s; corpus $corpus; seeds: ${folders[*]:-none}"
exec "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
  -artifact_prefix="$findings/$name-" "${options[@]}" "$@" "$corpus" "${folders[@]}"
