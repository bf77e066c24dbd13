// Offset dishes: the geometry of a part of a paraboloid, and the
// efficiency of a feed in it by a two-dimensional integration of the
// feed's BOR1 field over the offset aperture.
#ifndef PARABEFF_ANALYSIS_OFFSET_DISH_H_
#define PARABEFF_ANALYSIS_OFFSET_DISH_H_

#include <memory>
#include <utility>
#include <vector>

#include "analysis/feed_budget.h"
#include "analysis/golden_search.h"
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
/// width)^2 - 1). A usage failure when height < width, height > 3 width
/// (a rim tilted more than 70.5 degrees) or a size is not above 0.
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
  /// The beam's squint (circular feeds only), degrees across the plane of
  /// symmetry: positive toward +y (x toward the dish, z along the parent's
  /// axis from the vertex to the focus) for this feed's hand, its field
  /// along the E-plane plus j times the same turned by 90 degrees toward +y;
  /// a feed of the other hand squints the other way.
  double squint = 0;
};

/// The tilts in which both rims lie in front of the feed (less than 90
/// degrees off its axis), at most -90 to 90 degrees: far rim - 90 to near
/// rim + 90.
std::pair<double, double> tilt_range(const offset_geometry& g);

struct offset_setup;

/// One feed in one dish, what every evaluation shares (the feed's fields,
/// the aperture's cells and rays) worked out once. Holds `feed` by
/// reference.
class offset_evaluator {
 public:
  offset_evaluator(const feed_grid& feed, const offset_geometry& g);
  ~offset_evaluator();
  /// The budget of the feed (its patterns on the grid) in the dish (lengths
  /// in wavelengths), the feed as `how` says. The feed's field in its own
  /// frame is BOR1: E_E(t) cos p t^ - E_H(t) sin p p^, with its E-plane in the plane of symmetry (for a
  /// circular feed, that and j times the same turned by 90 degrees), the
  /// phase error 2 pi shift (1 - cos t). Each ray from the focus is reflected
  /// by the paraboloid (E_r = 2 (n.E) n - E, n the surface normal) and comes
  /// to the aperture plane with |E_ap| = |E| / r, dA = r^2 dOmega. The
  /// co-polar reference is x^ (linear) or the co-hand (x^ - j y^)/sqrt 2
  /// (circular); E is the aperture field, E_co its co-polar component. Each
  /// factor is the ratio of the quantities it names, so each lies in 0..1
  /// and their product is the total |int E_co|^2 / (A P):
  ///   spillover    = the feed's power on the dish over its whole power,
  ///                  integrated over the cap of directions that meet the
  ///                  dish (the stereographic image of the aperture circle)
  ///                  by the rule of the whole power, so that it never
  ///                  passes 1
  ///   polarization = int |E_co|^2 / int |E|^2 (the co-polar share of it)
  ///   illumination = (int |E_co|)^2 / (A int |E_co|^2)
  ///   phase        = |int E_co|^2 / (int |E_co|)^2
  /// (integrals over the aperture circle of area A: 12 Gauss-Legendre radii
  /// round its centre, 48 steps round; within 0.05 points of a 800 x 800
  /// grid of the aperture at tilts up to 30 degrees off the rims' bisector,
  /// as the tests check). For a centred dish these split the total as the
  /// prime-focus BOR1 budget does but for one point: the aperture field of
  /// the feed's XP part, XP (cos 2p x^ + sin 2p y^), is half co-polar, so a
  /// linear feed's polarization is (1 + BOR1's) / 2 and its illumination
  /// lower by as much (a circular feed's XP part goes wholly into the other
  /// hand: its polarization is BOR1's). The feed's shadow (the disc of its
  /// diameter round the parent's axis), where it falls inside the aperture,
  /// is taken out, integrated on cells of its own (12 radii, 48 steps
  /// round): blockage = |int E_co, open|^2 / |int E_co|^2. A feed with no
  /// field on the dish is not_finite.
  result<offset_budget> efficiency(const offset_feed& how) const;
  /// The feed tilt (degrees) that maximises the aperture efficiency, over
  /// the whole of tilt_range (a scan every 2 degrees or less, then golden
  /// sections between the neighbours of the best, to 0.01).
  double best_tilt(offset_feed how) const;
  /// best_tilt, and whether it lies at an end of tilt_range.
  range_max best_tilt_found(offset_feed how) const;
  /// The shift (wavelengths) along the feed's axis that maximises it at a
  /// tilt, as the prime-focus dish's best shift is found (but to 1e-5).
  double best_shift(offset_feed how) const;

 private:
  std::unique_ptr<offset_setup> setup_;
};

#endif  // PARABEFF_ANALYSIS_OFFSET_DISH_H_
