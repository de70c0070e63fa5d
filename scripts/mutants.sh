#!/usr/bin/env bash
# Tries the tests against deliberate faults: each fault of scripts/mutants.list
# (a wrong constant, a swapped sign, an off-by-one bound, a dropped branch) is
# applied, one at a time, to a scratch copy of this checkout; the copy is
# built and the tests that should catch the fault are run. Prints one line a
# fault and, at the end, the faults that no test caught; exits 1 when there
# are any (or when a fault no longer fits the code).
#
# Slow (a build and a test run a fault): run it by hand after changing the
# arithmetic, the readers or the browser files, not in the test command.
#
# Usage: scripts/mutants.sh [--check] [WORD]
#   WORD     only the faults whose description contains it
#   --check  only checks that every fault's text is found exactly once
# Environment: VARNEL_MUTANTS_DIR, the scratch folder (default
#   ${TMPDIR:-/tmp}/varnel-mutants; kept between runs, so later runs build
#   only what a fault touches).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
list="$root/scripts/mutants.list"
check_only=0
[ "${1:-}" = "--check" ] && { check_only=1; shift; }
only="${1:-}"
scratch="${VARNEL_MUTANTS_DIR:-${TMPDIR:-/tmp}/varnel-mutants}"

# The records of the list, as fields separated by the unit separator.
records() {
  awk '
    function flush() { if (fault != "") printf "%s\037%s\037%s\037%s\037%s\n", fault, file, from, to, tests; fault = "" }
    /^#/ { next }
    /^[[:space:]]*$/ { flush(); next }
    /^fault: / { fault = substr($0, 8); next }
    /^file: / { file = substr($0, 7); next }
    /^from: / { from = substr($0, 7); next }
    /^to: / { to = substr($0, 5); next }
    /^tests: / { tests = substr($0, 8); next }
    { print "mutants.list: cannot read line " NR ": " $0 > "/dev/stderr"; exit 2 }
    END { flush() }' "$list"
}

# Replaces the one occurrence of FROM in FILE by TO; fails when FROM is not
# there exactly once.
apply() {
  perl -e '
    my ($file, $from, $to) = @ARGV;
    open(my $in, "<", $file) or die "cannot read $file: $!\n";
    local $/; my $text = <$in>; close $in;
    my $count = () = $text =~ /\Q$from\E/g;
    die "found $count times\n" if $count != 1;
    $text =~ s/\Q$from\E/$to/;
    open(my $out, ">", $file) or die "cannot write $file: $!\n";
    print $out $text; close $out;' "$@"
}

if [ "$check_only" = 1 ]; then
  status=0
  while IFS=$'\037' read -r fault file from to tests; do
    [ -n "$only" ] && [[ "$fault" != *"$only"* ]] && continue
    copy="$(mktemp)"
    cp "$root/$file" "$copy"
    if ! why="$(apply "$copy" "$from" "$to" 2>&1)"; then echo "does not fit: $fault ($file: $why)"; status=1; fi
    rm -f "$copy"
  done < <(records)
  [ "$status" = 0 ] && echo "every fault fits the code"
  exit "$status"
fi

"$root/scripts/setup.sh" test >/dev/null
export QT_QPA_PLATFORM=offscreen
echo "== Scratch copy in $scratch"
mkdir -p "$scratch/src"
# The checkout as it is now, committed or not, without its builds.
(cd "$root" && tar --exclude=./build --exclude=./.git --exclude=./dist -cf - .) | (cd "$scratch/src" && tar -xf -)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$scratch/src"
fi
cmake -S "$scratch/src" -B "$scratch/src/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$scratch/src/build/release" --parallel "$(nproc)" >"$scratch/build.log" 2>&1 ||
  { echo "the unchanged copy does not build: see $scratch/build.log"; exit 1; }

missed=(); unfit=(); caught=0
while IFS=$'\037' read -r fault file from to tests; do
  [ -n "$only" ] && [[ "$fault" != *"$only"* ]] && continue
  target="$scratch/src/$file"
  cp "$target" "$scratch/original"
  if ! why="$(apply "$target" "$from" "$to" 2>&1)"; then
    echo "DOES NOT FIT  $fault ($file: $why)"; unfit+=("$fault"); continue
  fi
  # Only the tests named and the command-line tool they may run are built.
  targets=(--target varnel-fx --target varnel-fx-qt)
  for t in $(cd "$scratch/src/build/release" && ctest -N -R "$tests" | awk '/Test +#/ { print $3 }'); do targets+=(--target "$t"); done
  if ! cmake --build "$scratch/src/build/release" --parallel "$(nproc)" "${targets[@]}" >"$scratch/fault-build.log" 2>&1; then
    echo "DOES NOT BUILD  $fault (see $scratch/fault-build.log)"; unfit+=("$fault")
  elif (cd "$scratch/src/build/release" && ctest -R "$tests" -j "$(nproc)" >"$scratch/fault-tests.log" 2>&1); then
    echo "NOT CAUGHT  $fault (tests: $tests)"; missed+=("$fault")
  else
    echo "caught      $fault"; caught=$((caught + 1))
  fi
  cp "$scratch/original" "$target"
done < <(records)
# The copy ends as the checkout was, so that the next run starts from it.
cmake --build "$scratch/src/build/release" --parallel "$(nproc)" >/dev/null 2>&1 || true

echo
echo "$caught caught, ${#missed[@]} not caught, ${#unfit[@]} that no longer fit the code"
for f in "${missed[@]}"; do echo "  not caught: $f"; done
for f in "${unfit[@]}"; do echo "  does not fit: $f"; done
[ ${#missed[@]} -eq 0 ] && [ ${#unfit[@]} -eq 0 ]
