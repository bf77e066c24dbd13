/*
 * Solves a two-reflector dish from its main paraboloid and two numbers about the sub. Whichever
 * pair comes in is first reduced to two unknowns, the feed's angle te to the sub's rim and the
 * sub's half-width; the remaining fields follow from these and the main dish's half-angle tv. Each
 * step relies on the checks before it, so their order matters. A refusal returns at once, naming
 * an option, and no partial geometry gets out.
 */
#include "analysis/dual_reflector.h"

#include <cmath>

#include "pattern/core_math.h"
#include "pattern/grid.h"

namespace {

constexpr double RADIAN = PI / 180;

failure refused(const std::string& option, const std::string& what) {
  return make_failure(failure_code::usage, option + " " + what, option);
}

// A rim point at distance h from the axis lies h cot(angle) along the axis from a focus that sees
// it at that angle, which is why the focal distance is a sum or difference of cotangents.
double cot(double degrees) {
  return core_math::cos(degrees * RADIAN) / core_math::sin(degrees * RADIAN);
}

}  // namespace

result<dual_geometry> dual_geometry_of(dual_kind kind, double main_diameter, double focal,
                                       const dual_given& given) {
  const bool cassegrain = kind == dual_kind::cassegrain;
  int count = 0;
  for (const double v : {given.sub_diameter, given.feed_angle, given.magnification,
                         given.eccentricity, given.focal_distance}) {
    // An infinite value counts as not given, just like a NaN.
    if (std::isfinite(v)) ++count;
  }
  // Magnification and eccentricity fix each other, so together they are only one condition.
  if (count != 2 || (std::isfinite(given.magnification) && std::isfinite(given.eccentricity))) {
    return make_failure(failure_code::usage,
                        "a dual-reflector dish takes two of --sub-diameter, --feed-angle, "
                        "--magnification (or --eccentricity) and --focal-distance",
                        "--dual");
  }
  dual_geometry g;
  g.kind = kind;
  g.main_diameter = main_diameter;
  g.focal = focal;
  g.main_half_angle = 2 * core_math::atan(main_diameter / (4 * focal)) / RADIAN;
  const double tv = g.main_half_angle;
  double magnification = given.magnification;
  if (std::isfinite(given.eccentricity)) {
    const double e = given.eccentricity;
    // Written as negated ranges. An eccentricity of 0 passes for a Gregorian but gives a
    // magnification of exactly 1, which the next check refuses.
    if (cassegrain ? !(e > 1) : !(e >= 0 && e < 1)) {
      return refused("--eccentricity", cassegrain ? "of a hyperboloid (Cassegrain) is above 1"
                                                  : "of an ellipsoid (Gregorian) is from 0 to below 1");
    }
    magnification = cassegrain ? (e + 1) / (e - 1) : (1 + e) / (1 - e);
  }
  if (std::isfinite(magnification) && !(magnification > 1)) {
    return refused("--magnification", "is above 1: the sub makes the feed's angle narrower");
  }
  double te = given.feed_angle;
  if (std::isfinite(magnification)) {
    // With tv = 90 degrees and a Cassegrain of e = 1.5, M = 2.5 / 0.5 = 5 and te = 2 atan(1 / 5),
    // about 22.6 degrees.
    te = 2 * core_math::atan(core_math::tan(tv * RADIAN / 2) / magnification) / RADIAN;
  }
  // Skipped while te is still NaN, as when the sub's diameter and the focal distance are given.
  if (std::isfinite(te) && !(te > 0 && te < tv && te < 90)) {
    return refused(std::isfinite(given.feed_angle) ? "--feed-angle" : "--magnification",
                   "gives the feed's half-angle to the sub's edge, which lies between 0 and the "
                   "main dish's half-angle (" + std::to_string(tv) + " degrees) and below 90");
  }
  double half = std::isfinite(given.sub_diameter) ? given.sub_diameter / 2 : std::nan("");
  if (std::isfinite(given.focal_distance)) {
    const double two_c = given.focal_distance;
    if (!(two_c > 0)) return refused("--focal-distance", "is above 0");
    if (std::isfinite(te)) {
      // For the same dish cot(te) = 2.4 and cot(tv) = 0, so 2c = 2.4 gives a half-width of 1.
      const double sum = cassegrain ? cot(tv) + cot(te) : cot(te) - cot(tv);
      half = two_c / sum;
    } else {
      // The sub's size and the foci's distance give the feed's angle.
      const double c_e = cassegrain ? two_c / half - cot(tv) : two_c / half + cot(tv);
      // atan2 keeps a negative cotangent as an angle above 90 degrees, which the check below then
      // refuses.
      te = core_math::atan2(1, c_e) / RADIAN;
      if (!(te > 0 && te < tv && te < 90)) {
        return refused("--focal-distance", "cannot be reached by a sub of this diameter: the "
                                           "feed's angle to its edge would be " +
                                               std::to_string(te) + " degrees");
      }
    }
  }
  // Also stops a half-width still NaN, as when a feed angle comes with a magnification: both set
  // only te and leave the size open.
  if (!(half > 0) || !std::isfinite(half)) return refused("--sub-diameter", "is above 0");
  if (!(2 * half < main_diameter)) {
    return refused("--sub-diameter", "is smaller than the main dish's diameter");
  }
  const double l1 = half / core_math::sin(tv * RADIAN), l2 = half / core_math::sin(te * RADIAN);
  const double two_c = cassegrain ? l1 * core_math::cos(tv * RADIAN) + l2 * core_math::cos(te * RADIAN)
                                  : l2 * core_math::cos(te * RADIAN) - l1 * core_math::cos(tv * RADIAN);
  const double two_a = cassegrain ? l2 - l1 : l1 + l2;
  g.sub_diameter = 2 * half;
  g.feed_angle = te;
  g.focal_distance = two_c;
  g.semi_axis = two_a / 2;
  g.eccentricity = two_c / two_a;
  // Worked out from the angles, so it is filled in whichever pair was given.
  g.magnification = core_math::tan(tv * RADIAN / 2) / core_math::tan(te * RADIAN / 2);
  g.feed_to_sub_vertex = (two_c + two_a) / 2;
  const double c = two_c / 2, a = two_a / 2;
  // Equals the feed's place F - 2c plus c + a. In the example c = 1.2 and a = 0.8 put the vertex
  // 0.4 before the focus.
  g.sub_vertex_z = cassegrain ? focal - (c - a) : focal + (a - c);
  g.sub_edge_z = cassegrain ? focal - l1 * core_math::cos(tv * RADIAN)
                            : focal + l1 * core_math::cos(tv * RADIAN);
  g.equivalent_focal = g.magnification * focal;
  if (!(g.sub_edge_z > 0)) {
    return refused("--sub-diameter", "puts the sub's rim behind the main dish's vertex");
  }
  return g;
}
