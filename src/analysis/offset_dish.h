// Offset dishes: the geometry of a part of a paraboloid, and the
// efficiency of a feed in it by a two-dimensional integration of the
// feed's BOR1 field over the offset aperture.
#ifndef PARABEFF_ANALYSIS_OFFSET_DISH_H_
#define PARABEFF_ANALYSIS_OFFSET_DISH_H_

#include <memory>
#include <vector>

#include "analysis/feed_budget.h"
#include "base/failure.h"

/// An offset dish: the part of the parent paraboloid z = (x^2 + y^2) / 4f
/// (focus at z = f, axis along z) whose projection onto the aperture plane
/// is a circle of diameter D with its near edge at x = c from the axis;
/// c = -D/2 is the centred (prime-focus) dish. Lengths in wavelengths, or
/// in metres: one unit throughout.
struct offset_geometry {
  double focal = 0;      ///< f
  double diameter = 0;   ///< D
  double clearance = 0;  ///< c
};

/// The angles of an offset dish as its feed sees it from the focus, in
/// the plane of symmetry, from the parent's axis toward the dish (degrees):
/// to the near and the far rim, their bisector, half the angle between
/// them, the equivalent f/D (of a prime-focus dish of that half-angle), and
/// the distances from the focus to the near and the far rim.
struct offset_angles {
  double near_rim = 0, far_rim = 0, bisector = 0, half_angle = 0;
  double equivalent_fd = 0;
  double near_distance = 0, far_distance = 0;
};

/// A ray from the focus at theta from the axis (toward the vertex) meets
/// the paraboloid at the radius 2 f tan(theta/2): the rims at x = c and
/// x = c + D are at theta = 2 atan(x / 2f), at the distance f sec^2(theta/2).
offset_angles angles_of(const offset_geometry& g);

/// The geometry from what an owner can measure of the dish: the rim
/// ellipse's axes `width` (across the plane of symmetry: the diameter D)
/// and `height` (along it), and the `depth` square to the rim plane at the
/// deepest point. The rim is the plane section z = (R^2 - x_c^2 + 2 x_c x) /
/// 4f of the paraboloid by the cylinder of radius R = D/2 round x = x_c,
/// tilted by a with tan a = x_c / 2f, so height = width / cos a; the
/// surface lies (R^2 - (x - x_c)^2 - y^2) / 4f below the plane along z,
/// the most at the centre: depth = R^2 cos a / 4f. So f = width^3 /
/// (16 height depth) and c = 2 f tan a - width/2, tan a = sqrt((height /
/// width)^2 - 1). A usage failure when height < width or a size is not
/// above 0.
result<offset_geometry> geometry_from_rim(double width, double height, double depth);

/// How the feed sits and what is counted.
struct offset_feed {
  double tilt = 0;         ///< degrees from the parent's axis toward the dish (its axis)
  double shift = 0;        ///< wavelengths along its axis toward the dish
  bool circular = false;   ///< a circularly polarized feed (the co-hand field counts)
  double feed_diameter = 0;  ///< wavelengths: blockage where its shadow falls on the aperture
};

/// The budget of a feed in an offset dish, as fractions, and the beam's
/// squint of a circularly polarized feed.
struct offset_budget {
  double spillover = 0, polarization = 0, illumination = 0, phase = 0, blockage = 1;
  double aperture = 0;   ///< the product
  double gain_dbi = 0;
  double squint = 0;     ///< degrees, across the plane of symmetry (circular only)
};

/// The budget of `feed` (its patterns on the grid) in the dish `g` (lengths
/// in wavelengths). The feed's field in its own frame is BOR1: E_E(t) cos p
/// t^ - E_H(t) sin p p^, with its E-plane in the plane of symmetry (for a
/// circular feed, that and j times the same turned by 90 degrees), the
/// phase error 2 pi shift (1 - cos t). Each ray from the focus is reflected
/// by the paraboloid (E_r = 2 (n.E) n - E, n the surface normal) and comes
/// to the aperture plane with |E_ap| = |E| / r, dA = r^2 dOmega. The
/// co-polar reference is x^ (linear) or the co-hand (x^ - j y^)/sqrt 2
/// (circular). The feed's field is split as the BOR1 budget splits it:
/// E_CO, the aperture field of its CO part alone (E_E = E_H = CO), and
/// E_XP, that of its XP part; E_c is the co-polar component of E_CO, E_co
/// that of the whole field. Then (these are the BOR1 budget's factors for
/// a centred dish):
///   spillover    = (int |E_CO|^2 + int |E_XP|^2) / P (P the feed's power;
///                  the power on the dish but for the parts' cross term,
///                  which vanishes round a centred dish)
///   polarization = int |E_CO|^2 / (int |E_CO|^2 + int |E_XP|^2) times
///                  int |E_c|^2 / int |E_CO|^2 (the offset's own cross-
///                  polar field of the CO part)
///   illumination = (int |E_c|)^2 / (A int |E_c|^2)
///   phase        = |int E_co|^2 / (int |E_c|)^2
/// so that the product is |int E_co|^2 / (A P) (integrals
/// over the aperture circle of area A: 12 Gauss-Legendre radii round its
/// centre, 48 steps round); the feed's shadow (the disc of its diameter
/// round the parent's axis), where it falls inside the aperture, is taken
/// out, integrated on cells of its own (12 radii, 48 steps round). A feed
/// with no field on the dish is not_finite.
result<offset_budget> offset_efficiency(const feed_grid& feed, const offset_geometry& g,
                                        const offset_feed& how);

/// The same efficiency summed over the feed's sphere of directions: the
/// directions (in steps of 0.25 degree of the feed's own angles) whose rays
/// meet the dish, each with its aperture field and the area r^2 dOmega.
/// For tests.
double offset_efficiency_over_directions(const feed_grid& feed, const offset_geometry& g,
                                         const offset_feed& how);

/// The feed tilt (degrees) that maximises the aperture efficiency, by a
/// golden-section search 12 degrees either side of the bisector, to 0.05;
/// and the shift (wavelengths) along the feed's axis that maximises it at
/// a tilt, as the prime-focus dish's best shift is found (but to 1e-5).
double best_offset_tilt(const feed_grid& feed, const offset_geometry& g, offset_feed how);
double best_offset_shift(const feed_grid& feed, const offset_geometry& g, offset_feed how);

struct offset_setup;

/// offset_efficiency, best_offset_tilt and best_offset_shift for one feed
/// in one dish, what they share (the feed's fields, the aperture's cells
/// and rays) worked out once. Holds `feed` by reference.
class offset_evaluator {
 public:
  offset_evaluator(const feed_grid& feed, const offset_geometry& g);
  ~offset_evaluator();
  result<offset_budget> efficiency(const offset_feed& how) const;
  double best_tilt(offset_feed how) const;
  double best_shift(offset_feed how) const;

 private:
  std::unique_ptr<offset_setup> setup_;
};

#endif  // PARABEFF_ANALYSIS_OFFSET_DISH_H_
