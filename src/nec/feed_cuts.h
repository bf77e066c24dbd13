// The E-plane and H-plane co-polar cuts of a feed from NEC-2 pattern rows.
#ifndef PARABEFF_NEC_FEED_CUTS_H_
#define PARABEFF_NEC_FEED_CUTS_H_

#include <complex>
#include <string>
#include <vector>

#include "nec/nec_output.h"

/// The polarization of the feed: along x, along y, or found from the field.
enum class feed_polarization { automatic, x, y };

/// How the cuts are taken from the rows.
struct cut_options {
  feed_polarization polarization = feed_polarization::automatic;
  /// The feed looks along -z (boresight angle = 180 - theta) instead of +z.
  bool looks_along_minus_z = false;
  /// Levels below this many dB under the maximum are written at it.
  double floor_db = 60;
};

/// One plane of the feed on its points: the co-polar field (Ludwig's third
/// definition) against the angle off the boresight.
struct feed_cut {
  double phi = 0;                 ///< the NEC-2 cut, degrees (0 or 90)
  std::string component;          ///< what was taken: "E(THETA)", "-E(PHI)", ...
  std::vector<double> angle;      ///< degrees off the boresight, increasing
  std::vector<double> level_db;   ///< dB below the largest level of both cuts
  std::vector<double> phase;      ///< degrees, NEC-2 sign, without jumps
  std::vector<bool> floored;      ///< a null or a level below the floor
  std::vector<int> line;          ///< file line of each point
};

/// A point of the 45-degree plane (between the E- and the H-plane): the
/// co- and cross-polar fields NEC-2 computed there (Ludwig's third
/// definition) and those the BOR1 form predicts from the two planes,
/// CO = (E_E + E_H)/2 and XP = (E_E - E_H)/2; complex, in NEC-2's units.
struct plane45_point {
  double angle = 0;  ///< degrees off the boresight
  std::complex<double> nec_co, nec_cross, bor1_co, bor1_cross;
};

/// Both planes of one frequency.
struct feed_cuts {
  double mhz = 0;
  char polarization = 'x';  ///< 'x' or 'y', as found or as set
  feed_cut e_plane;
  feed_cut h_plane;
  /// Things worth a warning that do not stop the conversion.
  std::vector<std::string> warnings;
  /// The 45-degree plane at the angles all three cuts have (empty when the
  /// output has no cut at phi = 45).
  std::vector<plane45_point> plane_45;
};

/// Most points a cut keeps: the pattern reader takes at most 181.
constexpr int MAX_CUT_POINTS = 181;

/// Takes the phi = 0 and phi = 90 cuts of `frequency`, works out the
/// co-polar field of each (x polarization: E_theta cos phi - E_phi sin phi;
/// y: E_theta sin phi + E_phi cos phi; for a feed looking along -z the phi
/// term changes sign, so that both planes still agree on the axis), puts the
/// level in dB below the larger maximum of the two, floors nulls and low
/// levels at -floor_db with the phase of the point before, and thins a cut
/// of more than 181 points (keeping the whole degrees when it has every one
/// of them, else every k-th point).
/// Gives the cuts, or a bad_input failure (with the line) when a cut is
/// missing or does not reach 90 degrees off the boresight, or the field is
/// zero.
result<feed_cuts> take_feed_cuts(const nec_frequency& frequency, const cut_options& options);

/// The first angle at which the level of `cut` is `db` below the maximum or
/// lower, interpolated linearly between points; -1 when it never is.
double angle_at_level(const feed_cut& cut, double db);

#endif  // PARABEFF_NEC_FEED_CUTS_H_
