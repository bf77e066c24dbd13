// The budget of a dual-reflector dish by rays traced from the feed through
// the subreflector and the main dish to the aperture plane, for a feed of
// BOR1 form wherever it stands on the axis.
#ifndef PARABEFF_ANALYSIS_DUAL_TRACE_H_
#define PARABEFF_ANALYSIS_DUAL_TRACE_H_

#include "analysis/dual_reflector.h"
#include "analysis/feed_budget.h"

/// The factors, each a ratio of the powers or fields it names, and their
/// product.
struct dual_trace_budget {
  double sub_spillover = 0;   ///< power on the sub / power radiated
  double main_spillover = 0;  ///< power the main dish takes / power on the sub
  double polarization = 0;    ///< co-polar power on the main dish / all of it
  double illumination = 0;    ///< (int |A| dA)^2 / (A int |A|^2 dA), A the co-polar aperture field
  double phase = 0;           ///< |int A dA|^2 / (int |A| dA)^2
  double blockage = 1;        ///< |int A dA over the unshadowed aperture|^2 / |int A dA|^2
  double surface = 1;         ///< Ruze's factor of both surfaces
  double aperture = 0;        ///< the product
  double edge_angle = 0;      ///< degrees: the feed's ray to the sub's rim
};

/// Traces the rays of `feed` (its planes on the 1-degree grid, phases as
/// the budgets take them) placed `offset` wavelengths from the second
/// focus along the axis toward the sub, in the dish `g` (wavelengths). In
/// a plane through the axis each ray leaves the feed at theta, meets the
/// sub (the conic r2(t) = (c^2 - a^2) / (c cos t - a) about the second
/// focus, found by bisection on t to 1e-13), is reflected about the
/// conic's own normal (the gradient u2 -+ u1 of its focal distances),
/// meets the main dish z = x^2 / 4F (a quadratic) and is reflected about
/// its normal, and ends on the plane of the main focus: its radius rho
/// and its path L there. Geometrical optics keeps the power of each ring
/// of rays, so the co-polar aperture field is CO(theta) e^(-j 2 pi L)
/// sqrt(sin theta / (rho drho/dtheta)) (drho/dtheta by central
/// differences), CO = (E_E + E_H) / 2 and XP = (E_E - E_H) / 2 of the
/// planes (their complex fields interpolated linearly between degrees),
/// and with int over the dish of A dA = 2 pi int CO e^(-j 2 pi L)
/// sqrt(sin theta rho drho/dtheta) dtheta the factors above follow; the
/// aperture efficiency is |int A dA|^2 / (pi R^2 2 pi int (|CO|^2 +
/// |XP|^2) sin theta dtheta), which for a prime-focus dish is Kildal's 2
/// cot^2(t0/2) |int CO tan(theta/2)|^2 / int (|CO|^2 + |XP|^2) sin (P.-S.
/// Kildal, "Factorization of the feed efficiency of paraboloids and
/// Cassegrain antennas", IEEE Trans. Antennas Propag. 33(8), 1985). The
/// integrals by 4-point Gauss-Legendre in panels of 0.1 degree, the rims
/// of the sub, of the main dish and of the shadow (a disc of
/// `block_diameter` wavelengths round the axis) found by bisection and
/// made panel ends; to 1e-4 of the equivalent paraboloid's closed forms
/// for a feed at the focus. `surface` multiplies in (Ruze's factor).
dual_trace_budget trace_dual(const feed_grid& feed, const dual_geometry& g, double offset,
                             double block_diameter, double surface);

/// The offset (wavelengths, within `reach` either way) that maximises the
/// traced aperture efficiency: steps of a twentieth of `reach`, then
/// golden sections between the neighbours of the best to 1e-4.
double best_dual_offset(const feed_grid& feed, const dual_geometry& g, double block_diameter,
                        double reach);

#endif  // PARABEFF_ANALYSIS_DUAL_TRACE_H_
