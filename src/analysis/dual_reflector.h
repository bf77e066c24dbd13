// Axially symmetric dual-reflector dishes: the Cassegrain (a hyperboloid
// in front of the main dish's focus) and the Gregorian (an ellipsoid
// beyond it), their geometry from the usual parameters.
#ifndef PARABEFF_ANALYSIS_DUAL_REFLECTOR_H_
#define PARABEFF_ANALYSIS_DUAL_REFLECTOR_H_

#include <cmath>
#include <string>

#include "base/failure.h"

/// Which kind of subreflector.
enum class dual_kind { cassegrain, gregorian };

/// What is given of the subreflector: two of these (a NaN for each of the
/// others), besides the main dish's diameter and focal length. Lengths in
/// one unit throughout (wavelengths or metres).
struct dual_given {
  double sub_diameter = std::nan("");
  double feed_angle = std::nan("");     ///< degrees: the feed's half-angle to the sub's edge
  double magnification = std::nan("");  ///< tan(theta_v/2) / tan(theta_e/2), above 1
  double eccentricity = std::nan("");   ///< above 1 (Cassegrain), below 1 (Gregorian)
  double focal_distance = std::nan(""); ///< 2c, between the main focus and the feed's
};

/// The whole geometry. The axis along z from the main dish's vertex (z = 0)
/// to its focus F1 (z = F); the feed at the second focus F2, z = F - 2c
/// (between the vertex and F1); the sub's vertex on the axis.
struct dual_geometry {
  dual_kind kind = dual_kind::cassegrain;
  double main_diameter = 0, focal = 0;  ///< D, F
  double main_half_angle = 0;           ///< theta_v, degrees: 2 atan(D / 4F)
  double sub_diameter = 0;              ///< D_s
  double feed_angle = 0;                ///< theta_e, degrees
  double magnification = 0;             ///< M = tan(theta_v/2) / tan(theta_e/2)
  double eccentricity = 0;              ///< e
  double focal_distance = 0;            ///< 2c
  double semi_axis = 0;                 ///< a: |r2 - r1| = 2a (hyperbola), r1 + r2 = 2a (ellipse)
  double feed_to_sub_vertex = 0;        ///< c + a (both kinds)
  double sub_vertex_z = 0;              ///< the sub's vertex
  double sub_edge_z = 0;                ///< the plane of the sub's rim
  double equivalent_focal = 0;          ///< M F: the equivalent paraboloid's
};

/// The geometry from the main dish (`main_diameter`, `focal`) and two of
/// the sub's parameters, by the design equations of Granet ("Designing
/// axially symmetric Cassegrain or Gregorian dual-reflector antennas from
/// combinations of prescribed geometric parameters", IEEE Antennas and
/// Propagation Magazine 40(2), 1998), with theta_v the main dish's half-angle
/// at F1 and the sub's edge at (D_s/2) from the axis:
///   D_s / 2 = l1 sin(theta_v) = l2 sin(theta_e)  (l1, l2 its distances to F1, F2)
///   Cassegrain: 2c = l1 cos(theta_v) + l2 cos(theta_e), 2a = l2 - l1
///   Gregorian:  2c = l2 cos(theta_e) - l1 cos(theta_v), 2a = l1 + l2
///   e = c / a; M = (e + 1) / (e - 1) (Cassegrain), (1 + e) / (1 - e)
///   (Gregorian), = tan(theta_v / 2) / tan(theta_e / 2) for both.
/// A usage failure naming the parameter of a set that is not exactly two,
/// or that is impossible: a magnification not above 1, an eccentricity on
/// the wrong side of 1, a feed angle not below the main dish's (0 to 90),
/// a sub not smaller than the main dish, a focal distance the sub cannot
/// reach, a sub whose rim would lie behind the main dish's vertex.
result<dual_geometry> dual_geometry_of(dual_kind kind, double main_diameter, double focal,
                                       const dual_given& given);

#endif  // PARABEFF_ANALYSIS_DUAL_REFLECTOR_H_
