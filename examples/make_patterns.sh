#!/bin/sh
# Writes the two example pattern files from an analytic feed model: power
# cos^q(theta) down to a -30 dB floor behind the feed, and the phase of a
# phase centre d wavelengths from the reference point (negative: inside the
# feed), 360 d (1 - cos theta) degrees. Every 2 degrees from 0 to 180.
# Writes e_plane.txt and h_plane.txt into the folder it is run from, or
# into the folder given: sh make_patterns.sh [FOLDER]. It never writes
# beside itself unless run there (an installed copy's folder is the
# package's).
if [ $# -gt 1 ]; then
  echo "usage: sh make_patterns.sh [FOLDER]" >&2
  exit 2
fi
if [ $# -eq 1 ]; then
  cd "$1" || exit 1
fi

pattern() { # plane q d
  awk -v plane="$1" -v q="$2" -v d="$3" 'BEGIN {
    pi = atan2(0, -1)
    printf "# %s-plane pattern of a model feed: cos^%s power, -30 dB floor,\n", plane, q
    printf "# phase centre %s wavelengths from the reference point\n", d
    print "# angle(degrees)   dB   phase(degrees)"
    for (a = 0; a <= 180; a += 2) {
      c = cos(a * pi / 180)
      p = (c > 0 ? c ^ q : 0) * 0.999 + 0.001
      printf "%d   %.3f   %.3f\n", a, 0 - 10 * log(p) / log(10) + 0, 360 * d * (1 - c) + 0
    }
  }'
}

pattern E 3.0 -0.15 > e_plane.txt
pattern H 2.4 -0.25 > h_plane.txt
