// The vector aperture field of a feed's whole pattern in a prime-focus or
// offset paraboloid, the feed wherever it really stands: the budget, the
// beam's direction and its cuts.
#ifndef PARABEFF_ANALYSIS_APERTURE_FIELD_H_
#define PARABEFF_ANALYSIS_APERTURE_FIELD_H_

#include <complex>
#include <memory>
#include <vector>

#include "analysis/offset_dish.h"
#include "base/failure.h"
#include "field/far_field.h"

/// Where the feed stands and how it looks: its reference point (the origin
/// of its pattern's coordinates) from the focus, wavelengths, x toward the
/// dish's far rim (for a centred dish: along the feed's E-plane), y across
/// and z along the parent's axis toward the vertex; its axis turned by
/// `tilt` degrees from the parent's axis toward +x.
struct feed_pose {
  double x = 0, y = 0, z = 0;
  double tilt = 0;
};

/// What to evaluate.
struct aperture_request {
  feed_pose pose;
  bool circular = false;     ///< the co-polar field is the hand that carries more
  double feed_diameter = 0;  ///< wavelengths: the feed's shadow, round its place
  double surface_rms = 0;    ///< wavelengths (Ruze)
};

/// The budget of the whole aperture field, as fractions. Each factor is
/// the ratio of the quantities it names; their product is `aperture`, the
/// gain at the beam's peak over that of the uniformly lit aperture.
struct aperture_budget {
  double spillover = 0, polarization = 0, illumination = 0, phase = 0, blockage = 1,
         surface = 1;
  double aperture = 0;
  double gain_dbi = 0;
  double axis_aperture = 0;  ///< the same on the dish's axis
  double axis_gain_dbi = 0;
  /// The beam's peak: its direction cosines toward x and y, the angle off
  /// the axis and its azimuth from +x (degrees).
  double peak_u = 0, peak_v = 0, off_axis_deg = 0, azimuth_deg = 0;
  /// The share of the power on the dish in the cross-polar field (the
  /// other linear polarization or the other hand).
  double cross_share = 0;
  int hand = 0;  ///< circular feeds: +1 right-hand, -1 left-hand (toward +z); 0 linear
  bool bor1_split = false;  ///< a centred dish: polarization as the BOR1 budget splits it
  double phase_centre = 0;  ///< wavelengths out along the feed's axis from its reference point
};

/// One plane of the secondary pattern through the beam's peak.
struct aperture_cut {
  double phi = 0;                        ///< degrees, the plane's azimuth from +x
  std::vector<double> angle;             ///< degrees from the peak, -span..span
  std::vector<double> co_dbi, cross_dbi;
  double width_3db = 0, width_10db = 0;  ///< full widths, degrees (NaN when not reached)
  double sidelobe_db = 0, sidelobe_deg = 0;  ///< the highest first sidelobe, dB below the peak
  double cross_db = 0, cross_deg = 0;    ///< the cross-polar peak, dB below the co-polar peak (NaN: none within 200 dB)
};

/// An aperture map: the co-polar field's amplitude (dB below its largest)
/// and phase (degrees) on a square grid over the aperture, NaN outside.
struct aperture_map {
  int size = 0;                 ///< points a side
  double x0 = 0, y0 = 0, step = 0;  ///< wavelengths: the first point and the spacing
  std::vector<double> level_db, phase_deg;  ///< [row (y) * size + column (x)]
};

struct aperture_setup;

/// A feed's whole field (its own frame: looking along +z, E-plane at
/// phi = 0; lengths in wavelengths) in one dish. Holds `feed` by reference.
///
/// Method (geometrical optics, the aperture-field method): the rays leave
/// the feed's phase centre C (on its axis, where the least-squares fit of
/// its co-polar phase to a + 2 pi d cos(theta) puts it, out to the far
/// rim's angle; the field referred to it by e^(-j 2 pi d cos theta)), so
/// that a field given about a point far from its phase centre is carried
/// as it radiates. A ray from C to the point P of the paraboloid z = (x^2 + y^2) / 4f
/// above the aperture point (x, y) carries the feed's field E(d) (d = (P -
/// C) / |P - C|, R = |P - C|), reflected, E_r = 2 (n.E) n - E (n the
/// surface normal), to the aperture plane with the phase of the path, R -
/// z_P, and the amplitude that keeps the power of each ray tube, |E_ap|^2
/// dA = |E|^2 dOmega (dOmega / dA = |d.n| / (|n_z| R^2); for F at the focus
/// |E_ap| = |E| / R, dA = R^2 dOmega). The integrals run over the aperture
/// circle in rings round its centre (64 Gauss-Legendre rings, in the angle
/// from the focus for a centred dish, in the radius for an offset one; 128
/// steps round), the feed's whole power over the sphere (sphere_power);
/// the figures converge to 0.01 points: 64 by 128 and 128 by 256 agree to
/// 0.006 points on dishes of half-angle 30 to 100 degrees, centred and
/// offset, the feed at the focus and moved 2 wavelengths across (and 32
/// by 64 to 0.1), as a test checks. At
/// the beam's peak (u, v) (Newton's method on |F|^2 from the focus's
/// direction), with E_co the co-polar part (x, or the hand that carries
/// more) and E'_co = E_co e^(j 2 pi (u x + v y)):
///   spillover    = the power on the dish (int |E_ap|^2 dA) / the feed's
///   polarization = for a centred dish, int |E0|^2 dA / int |E_ap|^2 dA,
///                  E0 the mean of E'_co round each ring (the part that
///                  reaches the peak; the BOR1 budget's split, the same for
///                  a BOR1 feed); for an offset dish int |E_co|^2 / the same
///   illumination = (int |E0|)^2 / (A int |E0|^2)  (E_co for an offset dish)
///   phase        = |int E'_co|^2 / (int |E0|)^2
///   blockage     = |int E'_co over the open aperture|^2 / |int E'_co|^2,
///                  the shadow a disc of the feed's diameter round its place
///                  (at most 1)
///   surface      = exp(-(4 pi rms)^2)
/// A feed with no field on the dish is not_finite.
class aperture_evaluator {
 public:
  /// The integrals on `rings` rings (8 to 512) of twice as many steps.
  aperture_evaluator(const far_field& feed, const offset_geometry& g, int rings = 64);
  ~aperture_evaluator();
  result<aperture_budget> budget(const aperture_request& request) const;
  /// The planes at `phis` (degrees from +x) through the peak of `b`
  /// (budget's answer for `request`), `points` angles each side to `span`
  /// degrees (in even steps of their sines), in dBi: 4 pi |F|^2 / P times
  /// the surface factor, F the sum over the open aperture; the aperture lit
  /// once for all of them (fewer when a signal came).
  std::vector<aperture_cut> cuts(const aperture_request& request, const aperture_budget& b,
                                 const std::vector<double>& phis, double span, int points) const;
  /// The co-polar field of `request` on a `size` x `size` grid over the
  /// aperture, its phase from the peak of `b` (budget's answer for it).
  aperture_map map(const aperture_request& request, const aperture_budget& b, int size) const;
  /// The axial position z (wavelengths toward the vertex) that maximises
  /// the aperture efficiency at the pose's x, y and tilt: a scan in steps
  /// of 0.25 over -4..4 on 16 rings by 32 steps, golden sections round the
  /// best step on half the budget's rings and steps (whose figures are the
  /// budget's to 0.01 points) to 2e-3, then the vertex of the parabola
  /// through it and its neighbours 0.01 either way (to 1e-4).
  double best_axial(aperture_request request) const;
  /// For a centred dish without the tilt, the best axial position; for an
  /// offset dish the x (in the plane of symmetry), z and (`with_tilt`) the
  /// tilt that maximise it: the tilt scanned over tilt_range in steps of 4
  /// degrees on the coarse cells, the axial position scanned there too (in
  /// steps of 0.5 over -3..3), then all of them together by Newton's
  /// method on a quadratic model (central differences of 0.02 wavelengths
  /// and 0.2 degrees) in a trust region (Nocedal and Wright, Numerical
  /// Optimization, chapter 4), at most 12 steps, on half the rings and
  /// steps. A local search from the scanned tilt.
  feed_pose best_pose(aperture_request request, bool with_tilt) const;

 private:
  std::unique_ptr<aperture_setup> setup_;   ///< the budget's cells
  std::unique_ptr<aperture_setup> search_;  ///< half as many rings and steps: the searches' steps
  std::unique_ptr<aperture_setup> coarse_;  ///< 16 rings by 32 steps: a scan's first look
};

#endif  // PARABEFF_ANALYSIS_APERTURE_FIELD_H_
