#!/usr/bin/env bash
# Runs the same set of runs with two builds and compares every byte they
# print and write: the example runs (with and without --svg), a run of 20
# requests, every bundled NEC-2 deck through parabeff-nec and
# parabeff-report --nec (with every file), the band (efficiency and G/T),
# offset, beam, noise, whole-pattern and two-reflector runs. A speed change
# must leave them all the same; prints the files that differ.
#
#   bash bench/same_output.sh OLD-BUILD-DIR NEW-BUILD-DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
command -v nec2c > /dev/null || { echo "same_output: nec2c is needed" >&2; exit 2; }
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir "$work/decks"
for deck in "$root"/examples/nec/*.nec; do  # the tuner's deck has names: nec2c refuses it
  out=$work/decks/$(basename "$deck" .nec).out
  nec2c -i "$deck" -o "$out" > /dev/null 2>&1 || rm -f "$out"
done

# One run in folder $1 (the build's), named $2: the command's output and
# status kept beside the files it writes.
run() {
  local dir=$1 name=$2
  shift 2
  (cd "$dir" && { "$@" > "$name.stdout" 2> "$name.stderr" < "${input:-/dev/null}"; echo $? > "$name.status"; }) || true
}

all_runs() {
  local bin=$1 dir=$2
  mkdir -p "$dir"
  cp "$root/examples/e_plane.txt" "$root/examples/h_plane.txt" "$dir/"
  local ex="e_plane.txt h_plane.txt"
  input=$root/examples/answers.txt run "$dir" example "$bin/parabeff" $ex example.eps
  input=$root/examples/answers.txt run "$dir" example_svg "$bin/parabeff" --svg $ex svg.eps
  { printf 'P\n20\n1.5\n'
    for ((r = 0; r < 20; r++)); do
      printf 'E\npage%d.eps\nrequest %d\nN\n%s\n' "$r" "$r" "-0.$r"
      printf 'P\nsweep%d.eps\nsweep %d\nY\n%d\n%d\n' "$r" "$r" "$((100 + r))" "$((1 + r % 3))"
    done
    printf 'Q\n'; } > "$dir/twenty.txt"
  input=$dir/twenty.txt run "$dir" twenty "$bin/parabeff" --svg $ex
  local dish="--dish=20 --feed=1.5 --fd=0.4"
  run "$dir" report "$bin/parabeff-report" $dish $ex --csv=r.csv --json=r.json --eps=r.eps --svg=r.svg
  run "$dir" beam "$bin/parabeff-report" $dish --beam --beam-csv=b.csv --json=b.json $ex
  run "$dir" sweep "$bin/parabeff-report" $dish --sweep-csv=sweep.csv $ex
  run "$dir" offset "$bin/parabeff-report" --offset --focal=14 --clearance=2 --dish=20 --feed=1.5 \
    --json=o.json --svg=o.svg $ex
  run "$dir" offset_circular "$bin/parabeff-report" --offset --circular --focal=14 --clearance=0 \
    --dish=20 --feed=3 --csv=oc.csv --json=oc.json --eps=oc.eps $ex
  run "$dir" offset_family "$bin/parabeff-report" --offset --focal=10:16:2 --clearance=2 \
    --dish=20 --feed=1.5 --csv=of.csv --json=of.json $ex
  run "$dir" noise "$bin/parabeff-report" $dish --elevation=5 --elevation=30 --elevation=90 \
    --noise-csv=noise.csv --json=noise.json $ex
  run "$dir" dual "$bin/parabeff-report" --dish=40 --feed=1.5 --fd=0.35 --dual=cassegrain \
    --sub-diameter=4 --magnification=4 --json=dual.json $ex
  for out in "$work"/decks/*.out; do
    local base
    base=$(basename "$out" .out)
    run "$dir" "nec_$base" "$bin/parabeff-nec" "--output=nec_$base" "$out"
    run "$dir" "report_$base" "$bin/parabeff-report" --dish-m=3 --fd=0.4 "--nec=$out" \
      "--csv=$base.csv" "--json=$base.json" "--svg=$base.svg" "--eps=$base.eps"
  done
  local band=$work/decks/dipole_disc_band.out
  run "$dir" band_sweep "$bin/parabeff-report" --dish-m=3 --fd=0.4 "--nec=$band" \
    --sweep-csv=band_sweep.csv
  run "$dir" band "$bin/parabeff-report" --dish-m=3 "--nec=$band" --band --band-csv=band.csv \
    --band-svg=band.svg --json=band.json
  run "$dir" band_gt "$bin/parabeff-report" --dish-m=3 "--nec=$band" --band --goal=gt \
    --goal-elevation=30 --band-csv=band_gt.csv --json=band_gt.json
  run "$dir" offset_band "$bin/parabeff-report" --offset --dish-m=3 --focal-m=1.8 \
    --clearance-m=0.2 "--nec=$band" --json=offset_band.json
  run "$dir" whole "$bin/parabeff-report" "--nec=$work/decks/dipole_disc_whole.out" --dish-m=3 \
    --fd=0.4 --aperture-svg=aperture.svg --json=whole.json
}

all_runs "$old" "$work/old"
all_runs "$new" "$work/new"
sed -i "s|$old|BUILD|g; s|$new|BUILD|g" "$work"/old/*.std* "$work"/new/*.std* 2> /dev/null || true
if diff -rq "$work/old" "$work/new"; then
  echo "same_output: every byte the same ($(ls "$work/new" | wc -l) files)"
else
  exit 1
fi
