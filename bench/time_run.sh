#!/usr/bin/env bash
# Times whole parabeff runs beside the bare start-up of a C++ program that
# only prints a line (g++ -O2, dynamically linked), as ratios of the medians
# of paired runs (bare, parabeff, bare, parabeff, ...):
#   - the example run (both example pattern files, one E and one P request);
#   - each further request: 41 requests against 1, the difference over 40;
#   - a program that makes only the system calls of the example run
#     (bench/syscall_floor.cc), linked as the programs are: their floor;
#   - where the example run's time goes: the run up to the first request
#     (start-up, the set-up answers, reading and listing both files), then
#     its E request and its P request each on their own, less that.
#   - the same with --svg (README's quick-start command), and its requests;
#   - parabeff-report on the example: the summary, every file, --beam and an
#     offset dish; and what its four files alone cost, synced and swapped in
#     as the report does it, by a program that makes only those system calls
#     (bench/file_set_floor.cc);
#   - with nec2c: each further frequency of NEC-2 output for parabeff-nec and
#     parabeff-report --nec (21 frequencies against 1), --band over 21, and
#     the report's peak memory at 500 frequencies; and the same program's
#     cost of a further frequency's two pattern files, synced;
#   - parabeff-tune's evaluations a second at --jobs 8 against 1, and its own
#     processor time a run against nec2c's (bench/tune_speed.sh).
# Each line states its goal.
#
#   bash bench/time_run.sh [BUILD-DIR [RUNS]]   (default: build-release, 301)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-release}")  # the script works in a folder of its own
runs=${2:-301}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARABEFF_TESTS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target parabeff > /dev/null
program=$build/parabeff
# parabeff-report needs the JSON library; its cases are left out without it.
report=""
if cmake --build "$build" -j "$(nproc)" --target parabeff-report > /dev/null 2>&1; then
  report=$build/parabeff-report
fi

# The machine's load beside the figures: the ratios hold under load, the
# absolute times do not.
load() { echo "load average (1, 5, 15 minutes, $(nproc) cores): $(cut -d' ' -f1-3 /proc/loadavg)"; }
load
work=$(mktemp -d)
trap 'load; rm -rf "$work"' EXIT
cd "$work"
cp "$root/examples/e_plane.txt" "$root/examples/h_plane.txt" "$root/examples/answers.txt" .
printf '#include <iostream>\nint main() { std::cout << "ready" << std::endl; }\n' > bare.cc
g++ -O2 -o bare bare.cc
g++ -O2 -o pair_timer "$root/bench/pair_timer.cc"
# The floor is linked as the programs are (the C++ library's parts in it,
# bound at start-up), so that it is the floor of this build.
g++ -O2 -ffunction-sections -fdata-sections -o syscall_floor "$root/bench/syscall_floor.cc" \
  -static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,-z,now
g++ -O2 -o file_set_floor "$root/bench/file_set_floor.cc" -static-libstdc++ -static-libgcc \
  -Wl,-z,now
: > empty.txt

# Requests: mode E to one page name, after the set-up answers.
requests() {
  printf 'P\n20\n1.5\n'
  for ((r = 0; r < $1; r++)); do printf 'E\npage.eps\nrequest\nN\n-0.2\n'; done
  printf 'Q\n'
}
requests 1 > one.txt
requests 41 > many.txt
# The example's answers cut into the run up to the first request, the E
# request alone and the P request alone.
{ head -n 3 answers.txt; printf 'Q\n'; } > none.txt
{ head -n 7 answers.txt; printf 'Q\n'; } > e_only.txt
{ head -n 3 answers.txt; sed -n '8,13p' answers.txt; printf 'Q\n'; } > p_only.txt

read -r bare whole ratio < <(./pair_timer "$runs" empty.txt ./bare -- answers.txt \
  "$program" e_plane.txt h_plane.txt example.eps)
read -r _ one one_ratio < <(./pair_timer "$runs" empty.txt ./bare -- one.txt \
  "$program" e_plane.txt h_plane.txt)
read -r _ many many_ratio < <(./pair_timer "$((runs / 3 + 1))" empty.txt ./bare -- many.txt \
  "$program" e_plane.txt h_plane.txt)
read -r _ _ floor_ratio < <(./pair_timer "$runs" empty.txt ./bare -- answers.txt \
  ./syscall_floor e_plane.txt h_plane.txt)
read -r _ _ none_ratio < <(./pair_timer "$runs" empty.txt ./bare -- none.txt \
  "$program" e_plane.txt h_plane.txt)
read -r _ _ e_ratio < <(./pair_timer "$runs" empty.txt ./bare -- e_only.txt \
  "$program" e_plane.txt h_plane.txt example.eps)
read -r _ _ p_ratio < <(./pair_timer "$runs" empty.txt ./bare -- p_only.txt \
  "$program" e_plane.txt h_plane.txt)
per_request=$(awk "BEGIN { printf \"%.3f\", ($many_ratio - $one_ratio) / 40 }")
echo "bare C++ start-up:               $bare us (median)"
echo "example run (read both, E and P): $whole us = $ratio bare start-ups (goal 1.45)"
echo "each further request:            $per_request bare start-ups (goal 0.15)"
echo "the example's system calls alone: $floor_ratio bare start-ups"
awk -v n="$none_ratio" -v e="$e_ratio" -v p="$p_ratio" 'BEGIN {
  printf "where the example run goes:      %.3f up to the first request, %.3f its E request, %.3f its P request\n", n, e - n, p - n }'

# parabeff with --svg (README's quick-start command): the example run and
# each further request.
read -r _ _ svg_ratio < <(./pair_timer "$runs" empty.txt ./bare -- answers.txt \
  "$program" --svg e_plane.txt h_plane.txt example.eps)
read -r _ _ svg_one < <(./pair_timer "$runs" empty.txt ./bare -- one.txt \
  "$program" --svg e_plane.txt h_plane.txt)
read -r _ _ svg_many < <(./pair_timer "$((runs / 3 + 1))" empty.txt ./bare -- many.txt \
  "$program" --svg e_plane.txt h_plane.txt)
echo "example run with --svg:          $svg_ratio bare start-ups (goal 1.3)"
awk -v a="$svg_one" -v b="$svg_many" 'BEGIN {
  printf "each further request with --svg: %.3f bare start-ups (goal 0.12)\n", (b - a) / 40 }'

# parabeff-report: the summary of the example at a given dish, every file,
# and what the dish's beam and an offset dish add to it (each a difference
# of medians).
if [ -n "$report" ]; then
  dish="--dish=20 --feed=1.5 --fd=0.4 e_plane.txt h_plane.txt"
  files="--csv=r.csv --json=r.json --eps=r.eps --svg=r.svg"
  read -r _ _ summary_ratio < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt \
    "$report" $dish)
  read -r _ _ files_ratio < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt \
    "$report" $dish $files)
  read -r _ _ beam_ratio < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt \
    "$report" $dish --beam)
  read -r _ _ offset_ratio < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt \
    "$report" --offset --focal=14 --clearance=2 --dish=20 --feed=1.5 e_plane.txt h_plane.txt)
  # The sizes of the report's CSV, JSON, EPS and SVG files.
  read -r _ _ no_files_ratio < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt \
    ./file_set_floor)
  read -r _ _ four_files_ratio < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt \
    ./file_set_floor 23104 80337 31721 39780)
  echo "parabeff-report, the summary:    $summary_ratio bare start-ups (goal 1.5)"
  echo "  with --csv --json --eps --svg: $files_ratio bare start-ups (goal 2.0)"
  awk -v s="$summary_ratio" -v b="$beam_ratio" -v o="$offset_ratio" \
    -v n="$no_files_ratio" -v f="$four_files_ratio" 'BEGIN {
    printf "  the system calls of its four files alone, synced: %.3f\n", f - n
    printf "  the summary with those calls:  %.3f (the least every file can take here)\n", s + f - n
    printf "  what --beam adds:              %.3f (goal 1)\n", b - s
    printf "  an offset dish instead:        %.3f more (goal 2)\n", o - s }'
fi

# The whole pattern (a 181 x 72 grid): one dish, the best axial position of
# a prime-focus dish, the best position and tilt of an offset one, each as
# bare start-ups (bench/whole_pattern_timer.cc, linked with the library).
if [ -n "$report" ]; then
  cmake --build "$build" -j "$(nproc)" --target parabeff_core_portable > /dev/null
  g++ -O2 -std=c++17 -I"$root/src" -o whole_pattern_timer "$root/bench/whole_pattern_timer.cc" \
    "$build/libparabeff_core_portable.a" "$build/libparabeff_output.a"
  read -r one axial pose < <(./whole_pattern_timer 21)
  read -r bare_again _ _ < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt ./bare)
  awk -v b="$bare_again" -v o="$one" -v a="$axial" -v p="$pose" 'BEGIN {
    printf "whole pattern, one dish:         %.2f bare start-ups (goal 10)\n", o / b
    printf "  the best axial position:       %.2f (prime focus)\n", a / b
    printf "  the best position and tilt:    %.2f (offset; goal 60)\n", p / b }'
fi

# NEC-2 output (nec2c's, of the dipole and rod at 1 and at 21 frequencies):
# what each further frequency costs parabeff-nec and parabeff-report --nec,
# and the report's peak memory at 500 frequencies with CSV and JSON.
# First the tuner (bench/tune_speed.sh), where it is built.
if cmake --build "$build" -j "$(nproc)" --target parabeff-tune > /dev/null 2>&1; then
  bash "$root/bench/tune_speed.sh" "$build"
fi
if [ -n "$report" ] && command -v nec2c > /dev/null; then
  cmake --build "$build" -j "$(nproc)" --target parabeff-nec > /dev/null
  convert=$build/parabeff-nec
  deck() {
    grep -v '^FR' "$root/examples/nec/dipole_rod.nec" | sed "s/^RP/FR 0 $1 0 0 1200 $2\nRP/" > "f$1.nec"
    nec2c -i "f$1.nec" -o "f$1.out" > /dev/null
  }
  deck 1 0
  deck 21 10
  for n in 1 21; do
    read -r _ _ "nec_$n" < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt \
      "$convert" "--output=p$n" "f$n.out")
    read -r _ _ "nec_report_$n" < <(./pair_timer "$((runs / 3 + 1))" empty.txt ./bare -- \
      empty.txt "$report" --dish-m=3 --feed-m=0.15 "--nec=f$n.out")
    read -r _ _ "nec_files_$n" < <(./pair_timer "$((runs / 3 + 1))" empty.txt ./bare -- \
      empty.txt "$report" --dish-m=3 --feed-m=0.15 "--nec=f$n.out" --csv=n.csv --json=n.json)
  done
  # A frequency's two pattern files, synced: 42 files against 2.
  pattern_files() { for ((k = 0; k < $1; k++)); do printf '3650 '; done; }
  read -r _ _ floor_2 < <(./pair_timer "$((runs / 3 + 1))" empty.txt ./bare -- empty.txt \
    ./file_set_floor $(pattern_files 2))
  read -r _ _ floor_42 < <(./pair_timer "$((runs / 3 + 1))" empty.txt ./bare -- empty.txt \
    ./file_set_floor $(pattern_files 42))
  awk -v a="$nec_1" -v b="$nec_21" -v c="$nec_report_1" -v d="$nec_report_21" \
    -v e="$nec_files_1" -v f="$nec_files_21" -v g="$floor_2" -v h="$floor_42" 'BEGIN {
    printf "parabeff-nec, each frequency:    %.3f bare start-ups (goal 0.15)\n", (b - a) / 20
    printf "  the system calls of its two files alone, synced: %.3f\n", (h - g) / 20
    printf "parabeff-report --nec, each:     %.3f bare start-ups (goal 0.4)\n", (d - c) / 20
    printf "  with --csv --json, each:       %.3f bare start-ups\n", (f - e) / 20 }'
  # Band search over the 21 frequencies, with the dish's f/D to find.
  read -r _ _ band_ratio < <(./pair_timer 21 empty.txt ./bare -- empty.txt \
    "$report" --dish-m=3 --feed-m=0.15 --nec=f21.out --band)
  awk -v b="$band_ratio" -v d="$nec_report_21" 'BEGIN {
    printf "  --band over 21 frequencies:    %.3f more\n", b - d }'
  deck 500 0.5
  [ -x /usr/bin/time ] || exit 0  # the time package measures the peak
  peak=$(/usr/bin/time -f %M "$report" --dish-m=3 --feed-m=0.15 --nec=f500.out \
    --csv=n.csv --json=n.json 2>&1 > /dev/null | tail -n 1)
  echo "parabeff-report --nec at 500 frequencies, CSV and JSON: peak $((peak / 1024)) MB (goal 16)"
fi
