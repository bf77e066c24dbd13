#!/usr/bin/env bash
# Times a whole scripted parabeff run (both example pattern files, one E and
# one P request) beside the bare start-up of a C++ program that only prints a
# line, both in one run of this script; then runs of 10, 100 and 1000 plot
# requests, to show that the cost of a request stays flat.
#
#   bash bench/time_run.sh [BUILD-DIR]     (default: build-release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARABEFF_TESTS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" > /dev/null
program=$build/parabeff

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/examples/e_plane.txt" "$root/examples/h_plane.txt" .
printf '#include <iostream>\nint main() { std::cout << "ready" << std::endl; }\n' > bare.cc
g++ -O2 -o bare bare.cc

# One E request and one P request.
printf 'P\n20\n1.5\nE\nfirst.eps\nE request\nY\n-0.2\nP\nsecond.eps\nP request\nY\n120\n2\nQ\n' > answers.txt

# Microseconds per run of "$@" < $input, over $runs runs.
per_run() {
  local runs=$1 input=$2
  shift 2
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" < "$input" > /dev/null 2>&1; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000))
}

runs=200
bare=$(per_run $runs /dev/null ./bare)
whole=$(per_run $runs answers.txt "$program" e_plane.txt h_plane.txt)
echo "bare C++ start-up:               $bare us"
echo "whole run (read both, E and P):  $whole us  ($(awk "BEGIN { printf \"%.1f\", $whole / $bare }") x bare)"

# Many E requests to one file name.
requests() {
  local n=$1
  printf 'P\n20\n1.5\n'
  for ((r = 0; r < n; r++)); do printf 'E\npage.eps\nrequest\nN\n-0.2\n'; done
  printf 'Q\n'
}
for n in 10 100 1000; do requests $n > many-$n.txt; done
t10=$(per_run 5 many-10.txt "$program" e_plane.txt h_plane.txt)
t100=$(per_run 5 many-100.txt "$program" e_plane.txt h_plane.txt)
t1000=$(per_run 2 many-1000.txt "$program" e_plane.txt h_plane.txt)
echo "10 E requests:    $t10 us"
echo "100 E requests:   $t100 us  ($(((t100 - t10) / 90)) us a request)"
echo "1000 E requests:  $t1000 us  ($(((t1000 - t100) / 900)) us a request)"
