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
#     parabeff-report --nec (21 frequencies against 1), and the floors of
#     their files; --band over 21 frequencies (also with one core and with
#     every core busy elsewhere) and 1000 (its time a frequency), its peak
#     memory at 1000 and 5000, and the report's at 500 frequencies with CSV
#     and JSON;
#   - parabeff-tune's evaluations a second at --jobs 8 against 1, and its own
#     processor time a run against nec2c's (bench/tune_speed.sh).
#   - the web page's first report and a warm one (build-web, Chromium).
# Each line states its goal. A run's excess is its time over a bare start-up
# plus the floor of its own file set (the same files, sizes and system
# calls made by a program that does nothing else: bench/syscall_floor.cc
# for parabeff's unsynced pages, bench/file_set_floor.cc for the synced
# sets of the others), in bare start-ups; the floor is printed beside it.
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
g++ -O2 -ffunction-sections -fdata-sections -o file_set_floor "$root/bench/file_set_floor.cc" \
  -static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,-z,now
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

# The example run timed in turn with the program of its system calls alone
# and the same program making none (bench/file_set_floor.cc with no file):
# the floor of its files is their difference.
read -r bare whole ratio _ floor_ratio _ no_calls_ratio < <(./pair_timer "$runs" empty.txt ./bare \
  -- answers.txt "$program" e_plane.txt h_plane.txt example.eps \
  -- answers.txt ./syscall_floor e_plane.txt h_plane.txt -- empty.txt ./file_set_floor)
read -r _ one one_ratio < <(./pair_timer "$runs" empty.txt ./bare -- one.txt \
  "$program" e_plane.txt h_plane.txt)
read -r _ many many_ratio < <(./pair_timer "$((runs / 3 + 1))" empty.txt ./bare -- many.txt \
  "$program" e_plane.txt h_plane.txt)
read -r _ _ none_ratio < <(./pair_timer "$runs" empty.txt ./bare -- none.txt \
  "$program" e_plane.txt h_plane.txt)
read -r _ _ e_ratio < <(./pair_timer "$runs" empty.txt ./bare -- e_only.txt \
  "$program" e_plane.txt h_plane.txt example.eps)
read -r _ _ p_ratio < <(./pair_timer "$runs" empty.txt ./bare -- p_only.txt \
  "$program" e_plane.txt h_plane.txt)
per_request=$(awk "BEGIN { printf \"%.3f\", ($many_ratio - $one_ratio) / 40 }")
echo "bare C++ start-up:               $bare us (median)"
# The floors are linked as the programs are, so that they start as fast:
# a floor is the program of the system calls less the same program making
# none.
awk -v r="$ratio" -v f="$floor_ratio" -v n="$no_calls_ratio" -v w="$whole" 'BEGIN {
  printf "example run (read both, E and P): %s us = %.3f bare start-ups; floor %.3f, excess %.3f (goal 0.2)\n", w, r, f - n, r - 1 - (f - n) }'
echo "each further request:            $per_request bare start-ups (goal 0.15)"
awk -v n="$none_ratio" -v e="$e_ratio" -v p="$p_ratio" 'BEGIN {
  printf "where the example run goes:      %.3f up to the first request, %.3f its E request, %.3f its P request\n", n, e - n, p - n }'

# parabeff with --svg (README's quick-start command): the example run and
# each further request.
read -r _ _ svg_ratio _ svg_floor _ svg_none < <(./pair_timer "$runs" empty.txt ./bare \
  -- answers.txt "$program" --svg e_plane.txt h_plane.txt example.eps \
  -- answers.txt ./syscall_floor e_plane.txt h_plane.txt svg -- empty.txt ./file_set_floor)
read -r _ _ svg_one < <(./pair_timer "$runs" empty.txt ./bare -- one.txt \
  "$program" --svg e_plane.txt h_plane.txt)
read -r _ _ svg_many < <(./pair_timer "$((runs / 3 + 1))" empty.txt ./bare -- many.txt \
  "$program" --svg e_plane.txt h_plane.txt)
awk -v r="$svg_ratio" -v f="$svg_floor" -v n="$svg_none" 'BEGIN {
  printf "example run with --svg:          %.3f bare start-ups; floor %.3f, excess %.3f\n", r, f - n, r - 1 - (f - n) }'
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
  # With every file, timed in turn with the floor of those files at the
  # sizes the report writes them (the disk's cost moves with its state:
  # both see the same), and of none.
  "$report" $dish $files > /dev/null
  read -r _ _ files_ratio _ four_files_ratio _ files_none_ratio < <(./pair_timer "$runs" \
    empty.txt ./bare -- empty.txt "$report" $dish $files \
    -- empty.txt ./file_set_floor $(stat -c %s r.csv r.json r.eps r.svg) -- empty.txt ./file_set_floor)
  read -r _ _ beam_ratio < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt \
    "$report" $dish --beam)
  read -r _ _ offset_ratio < <(./pair_timer "$runs" empty.txt ./bare -- empty.txt \
    "$report" --offset --focal=14 --clearance=2 --dish=20 --feed=1.5 e_plane.txt h_plane.txt)
  awk -v s="$summary_ratio" -v a="$files_ratio" -v b="$beam_ratio" -v o="$offset_ratio" \
    -v n="$files_none_ratio" -v f="$four_files_ratio" 'BEGIN {
    printf "parabeff-report, the summary:    %.3f bare start-ups; excess %.3f (no file)\n", s, s - 1
    printf "  with --csv --json --eps --svg: %.3f bare start-ups; floor %.3f (its four files, synced), excess %.3f (goal 0.5)\n", a, f - n, a - 1 - (f - n)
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
    # Each timed in turn with the floor of its own files at the sizes
    # written (parabeff-nec's two a frequency, the report's CSV and JSON).
    "$convert" "--output=p$n" "f$n.out" > /dev/null
    read -r _ _ "nec_$n" _ "nec_floor_$n" < <(./pair_timer "$runs" empty.txt ./bare \
      -- empty.txt "$convert" "--output=p$n" "f$n.out" \
      -- empty.txt ./file_set_floor $(stat -c %s p${n}_*.txt))
    read -r _ _ "nec_report_$n" < <(./pair_timer "$((runs / 3 + 1))" empty.txt ./bare -- \
      empty.txt "$report" --dish-m=3 --feed-m=0.15 "--nec=f$n.out")
    "$report" --dish-m=3 --feed-m=0.15 "--nec=f$n.out" "--csv=n$n.csv" "--json=n$n.json" > /dev/null
    read -r _ _ "nec_files_$n" _ "files_floor_$n" < <(./pair_timer "$((runs / 3 + 1))" \
      empty.txt ./bare -- empty.txt "$report" --dish-m=3 --feed-m=0.15 "--nec=f$n.out" \
      "--csv=n$n.csv" "--json=n$n.json" \
      -- empty.txt ./file_set_floor $(stat -c %s "n$n.csv" "n$n.json"))
  done
  awk -v a="$nec_1" -v b="$nec_21" -v c="$nec_report_1" -v d="$nec_report_21" \
    -v e="$nec_files_1" -v f="$nec_files_21" -v g="$nec_floor_1" -v h="$nec_floor_21" \
    -v i="$files_floor_1" -v j="$files_floor_21" 'BEGIN {
    printf "parabeff-nec, each frequency:    %.3f bare start-ups; floor %.3f (its two files, synced), excess %.3f (goal 0.08)\n", (b - a) / 20, (h - g) / 20, (b - a - (h - g)) / 20
    printf "parabeff-report --nec, each:     %.3f bare start-ups; excess %.3f (no file)\n", (d - c) / 20, (d - c) / 20
    printf "  with --csv --json, each:       %.3f bare start-ups; floor %.3f, excess %.3f (goal 0.25)\n", (f - e) / 20, (j - i) / 20, (f - e - (j - i)) / 20 }'
  # The band search over the 21 frequencies (the dish's f/D to find too),
  # then over 1000 (one run each: the time a frequency, and the peak
  # memory), and the peak memory at 5000: the search's cost a frequency
  # should not grow with their count, nor its memory beyond the figures it
  # keeps.
  read -r _ _ band_ratio < <(./pair_timer 21 empty.txt ./bare -- empty.txt \
    "$report" --dish-m=3 --feed-m=0.15 --nec=f21.out --band)
  awk -v b="$band_ratio" -v d="$nec_report_21" 'BEGIN {
    printf "--band over 21 frequencies:      %.3f bare start-ups a frequency (goal 1)\n", (b - d) / 21 }'
  # The same with one core kept busy by another program: the search's
  # steps must not wait for a helper thread that shares that core.
  timeout 300 sh -c 'while :; do :; done' &  # ends by itself if the script stops here
  busy=$!
  read -r _ _ busy_ratio < <(./pair_timer 21 empty.txt ./bare -- empty.txt \
    "$report" --dish-m=3 --feed-m=0.15 --nec=f21.out --band)
  kill "$busy"
  # And with every core busy: each step waits for its helpers a while
  # before it gives up its core to that program.
  busy=()
  for ((c = 0; c < $(nproc); c++)); do
    timeout 300 sh -c 'while :; do :; done' &
    busy+=($!)
  done
  read -r _ _ all_busy_ratio < <(./pair_timer 21 empty.txt ./bare -- empty.txt \
    "$report" --dish-m=3 --feed-m=0.15 --nec=f21.out --band)
  kill "${busy[@]}"
  awk -v b="$busy_ratio" -v a="$all_busy_ratio" -v d="$nec_report_21" 'BEGIN {
    printf "  with one core busy elsewhere:  %.3f bare start-ups a frequency\n", (b - d) / 21
    printf "  with every core busy:          %.3f (the bare start-up as slowed)\n", (a - d) / 21 }'
  [ -x /usr/bin/time ] || exit 0  # the time package measures the peak
  peak_of() { /usr/bin/time -f '%e %M' "$report" --dish-m=3 --feed-m=0.15 "$@" 2>&1 > /dev/null | tail -n 1; }
  deck 500 0.5
  read -r _ peak < <(peak_of --nec=f500.out --csv=n.csv --json=n.json)
  echo "parabeff-report --nec at 500 frequencies, CSV and JSON: peak $((peak / 1024)) MB (goal 16)"
  bare_s=$(awk -v b="$bare" 'BEGIN { print b / 1e6 }')
  deck 1000 0.2
  read -r plain _ < <(peak_of --nec=f1000.out)
  read -r banded peak < <(peak_of --nec=f1000.out --band)
  awk -v p="$plain" -v b="$banded" -v s="$bare_s" -v m="$peak" 'BEGIN {
    printf "--band over 1000 frequencies:    %.3f bare start-ups a frequency, peak %d MB (goal 8)\n", (b - p) / s / 1000, m / 1024 }'
  deck 5000 0.04
  read -r _ peak < <(peak_of --nec=f5000.out --band)
  rm -f f5000.out
  echo "--band over 5000 frequencies:    peak $((peak / 1024)) MB (goal 16)"
fi

# The web page (built in build-web, with Chromium): its first report, which
# compiles the code as it runs, and a warm one (the median of 100 after
# 100), as the page measures them.
page=$root/build-web/web
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -f "$page/parabeff.js" ] && [ -n "$chromium" ]; then
  sandbox=""
  [ "$(id -u)" -ne 0 ] || sandbox=--no-sandbox
  mkdir -p web
  timeout 120 "$chromium" --headless $sandbox --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --allow-file-access-from-files --virtual-time-budget=600000 --user-data-dir="$PWD/web" \
    --dump-dom "file://$page/index.html?example&timing=100&here" > web/dom.html 2> /dev/null || true
  first=$(grep -o 'data-warmup-millis="[0-9.]*"' web/dom.html | grep -o '[0-9.]*' || true)
  warm=$(grep -o 'data-steady-millis="[0-9.]*"' web/dom.html | grep -o '[0-9.]*' || true)
  echo "web page, the first report:      ${first:-?} ms (goal 20); a warm one ${warm:-?} ms (goal 2)"
fi
