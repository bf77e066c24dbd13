#!/usr/bin/env bash
# parabeff-tune's speed on a model of about 200 segments (the example
# dipole before a wire-grid disc, its wires cut finer): the evaluations a
# second with --jobs 8 against --jobs 1 (goal: at least 0.7 x 8 times), and
# the tool's own processor time a run (expanding the deck, starting nec2c,
# reading its output, the report's figures: what the tuner's own threads
# took, as it prints it) against nec2c's (goal: below a tenth).
#
#   bash bench/tune_speed.sh BUILD-DIR   (the build with parabeff-tune)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?the build folder}")
tune=$build/parabeff-tune
if [ ! -x "$tune" ] || ! command -v nec2c > /dev/null; then
  echo "parabeff-tune: not built here, or no nec2c: left out"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
sed -e 's/^GW 2 11/GW 2 13/; s/^GW 10 11/GW 10 13/; s/^GW 3 17/GW 3 19/; s/^GW 9 17/GW 9 19/' \
    -e 's/^GW \([4578]\) 21/GW \1 23/; s/^GW 6 23/GW 6 25/' \
    "$root/examples/nec/dipole_disc_tune.nec" > feed.nec
segments=$(awk '$1 == "GW" { n += $3 } END { print n }' feed.nec)
seconds() {
  local s e
  s=$(date +%s.%N)
  "$@" > /dev/null
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { print e - s }'
}
runs_of() { tail -n +2 "$1" | wc -l; }
report=(-- --dish-m=3 --fd=0.4)
one=$(seconds "$tune" feed.nec --vary=S=0.04:0.09 --max-evaluations=240 --jobs=1 --log=one.csv -o one "${report[@]}")
eight=$(seconds "$tune" feed.nec --vary=S=0.04:0.09 --max-evaluations=240 --jobs=8 --log=eight.csv -o eight "${report[@]}")
# The processor's time a run, as the tuner measures it (nec2c's, its own).
"$tune" feed.nec --vary=S=0.04:0.09 --max-evaluations=120 --jobs=1 --log=times.csv -o times "${report[@]}" > times.txt
read -r nec own < <(awk '/^processor time a run/ { print $6, $10 }' times.txt)
awk -v s="$segments" -v nec="$nec" -v own="$own" -v one="$one" -v n1="$(runs_of one.csv)" \
  -v eight="$eight" -v n8="$(runs_of eight.csv)" 'BEGIN {
  r1 = n1 / one; r8 = n8 / eight
  printf "parabeff-tune, %d segments: %.1f evaluations/s with --jobs 1 (%d runs), %.1f with --jobs 8 (%d): %.2f times (goal %.1f)\n", s, r1, n1, r8, n8, r8 / r1, 0.7 * 8
  printf "  its own processor time a run %.2f ms against nec2c'"'"'s %.2f ms: %.3f (goal below 0.1)\n", own, nec, own / nec }'
