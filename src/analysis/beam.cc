#include "analysis/beam.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "analysis/bessel.h"
#include "analysis/bor1_budget.h"
#include "analysis/golden_search.h"
#include "analysis/phase_center.h"
#include "pattern/core_math.h"

namespace {

using complex = std::complex<double>;

constexpr double RADIAN = PI / 180;  ///< one degree, radians

/// The farthest the cuts reach, in beamwidths, and the most samples of a
/// cut: the cost of a beam stays bounded, whatever the dish.
constexpr double MOST_BEAMWIDTHS = 100;
constexpr double MOST_SAMPLES = 4000;

/// One node of the aperture integral: rho (wavelengths) and the weighted
/// fields CO rho dtheta and XP rho dtheta.
struct node {
  double rho;
  complex co;
  complex xp;
};

/// The co- and cross-polar integrals at one angle off the axis.
struct transforms {
  complex i0, i2;
  complex e() const { return i0 - i2; }
  complex h() const { return i0 + i2; }
};

class aperture {
 public:
  aperture(const feed_grid& feed, const beam_request& r) {
    const phase_errors error = phase_error_for_shift(feed.e_phase, feed.h_phase, r.shift);
    complex co[GRID_SIZE], xp[GRID_SIZE];
    for (int i = 0; i < GRID_SIZE; ++i) {
      const int k = std::min(i, LAST_PHASE_ERROR);  // where the errors are known
      const complex ee = core_math::polar(std::sqrt(feed.e_power[i]), error.e[k]);
      const complex eh = core_math::polar(std::sqrt(feed.h_power[i]), error.h[k]);
      co[i] = (ee + eh) * 0.5;
      xp[i] = (ee - eh) * 0.5;
    }
    const double t0 = r.half_angle;
    const double tb = blocked_half_angle(r.dish_diameter, r.feed_diameter, t0);
    const double focal = r.dish_diameter / (4 * core_math::tan(t0 * RADIAN / 2));
    static const double offsets[2] = {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    static const double weights[2] = {1, 1};
    for (int whole = static_cast<int>(tb); whole < t0 && whole < GRID_SIZE - 1; ++whole) {
      const double from = std::max<double>(whole, tb), to = std::min<double>(whole + 1, t0);
      if (!(to > from)) continue;
      const double half = (to - from) / 2, middle = (to + from) / 2;
      for (int g = 0; g < 2; ++g) {
        const double theta = middle + half * offsets[g];  // degrees
        const double t = theta - whole;
        const double rho = 2 * focal * core_math::tan(theta * RADIAN / 2);
        const double w = weights[g] * half * RADIAN * rho;
        nodes_.push_back({rho, (co[whole] + (co[whole + 1] - co[whole]) * t) * w,
                          (xp[whole] + (xp[whole + 1] - xp[whole]) * t) * w});
      }
    }
    while (nodes_.size() % 4 != 0) nodes_.push_back({0, 0, 0});
    power_ = radiated_power(feed);
  }

  /// The integrals at `psi` degrees off the axis.
  transforms at(double psi) const {
    const double k = 2 * PI * core_math::sin(psi * RADIAN);
    transforms t;
    // Four nodes at a time (the nodes are padded to a multiple of four
    // with empty ones at rho = 0).
    for (size_t first = 0; first < nodes_.size(); first += 4) {
      double u[4];
      bessel_pair b[4];
      for (int i = 0; i < 4; ++i) u[i] = k * nodes_[first + i].rho;
      bessel_j01_4(u, b);
      for (int i = 0; i < 4; ++i) {
        const node& n = nodes_[first + i];
        const double j2 = u[i] > 1e-8 ? 2 * b[i].j1 / u[i] - b[i].j0 : 0.0;
        t.i0 += n.co * b[i].j0;
        t.i2 += n.xp * j2;
      }
    }
    return t;
  }

  /// The gain of a field F = 2 pi I: 4 pi |F|^2 / P.
  double gain(complex integral) const {
    return 4 * PI * std::norm(2 * PI * integral) / power_;
  }

 private:
  std::vector<node> nodes_;
  double power_ = 0;
};

/// dB of a power ratio; -inf for none.
double db(double ratio) { return 10 * core_math::log10(ratio); }

/// The angle (degrees) where `level(psi)` (a power relative to boresight,
/// 1 there) first falls to one half, by steps of `step` and bisection;
/// NaN when it does not within 100 steps (or 90 degrees).
template <typename Level>
double half_power_angle(Level level, double step) {
  double lo = 0;
  for (int n = 1; n <= 100 && n * step <= 90; ++n) {
    double hi = n * step;
    if (level(hi) <= 0.5) {
      for (int i = 0; i < 32; ++i) {
        const double mid = (lo + hi) / 2;
        (level(mid) > 0.5 ? lo : hi) = mid;
      }
      return (lo + hi) / 2;
    }
    lo = hi;
  }
  return std::nan("");
}

/// The largest value of `f` near sample `i` of `angles`, by golden section
/// between its neighbours: the angle and the value.
template <typename F>
std::pair<double, double> refined_peak(F f, const std::vector<double>& angles, size_t i) {
  const double lo = angles[i > 0 ? i - 1 : 0], hi = angles[std::min(i + 1, angles.size() - 1)];
  // 24 golden sections of the bracket between the neighbours.
  const double angle = golden_max(f, lo, hi, (hi - lo) * 1e-5);
  return {angle, f(angle)};
}

/// The first sidelobe of a cut of powers `p` (relative to boresight) at
/// `angles`: past the first sample that is lower than both neighbours, the
/// first that is higher than both, refined. NaN, NaN when there is none.
template <typename F>
std::pair<double, double> first_sidelobe(F f, const std::vector<double>& angles,
                                         const std::vector<double>& p) {
  size_t i = 1;
  while (i + 1 < p.size() && !(p[i] <= p[i - 1] && p[i] < p[i + 1])) ++i;
  for (++i; i + 1 < p.size(); ++i) {
    if (p[i] >= p[i - 1] && p[i] > p[i + 1]) return refined_peak(f, angles, i);
  }
  return {std::nan(""), std::nan("")};
}

}  // namespace

result<beam_pattern> compute_beam(const feed_grid& feed, const beam_request& request) {
  const aperture a(feed, request);
  const transforms axis = a.at(0);
  const double peak_co = std::norm(axis.i0);
  if (!(peak_co > 0) || !std::isfinite(peak_co)) {
    failure why(failure_code::not_finite);
    why.what = "the feed puts no field on the dish's aperture";
    why.at = request.half_angle;
    return why;
  }
  beam_pattern beam;
  beam.gain_dbi = request.gain_dbi;
  beam.aperture_gain_dbi = db(a.gain(axis.i0));
  // Levels relative to boresight (where all three co-polar fields are I0).
  auto e_level = [&](double psi) { return std::norm(a.at(psi).e()) / peak_co; };
  auto h_level = [&](double psi) { return std::norm(a.at(psi).h()) / peak_co; };
  auto cross_level = [&](double psi) { return std::norm(a.at(psi).i2) / peak_co; };
  // A beamwidth is near 58 degrees over the diameter in wavelengths.
  const double coarse = 0.2 * 180 / PI / request.dish_diameter;
  beam.beamwidth_e = 2 * half_power_angle(e_level, coarse);
  beam.beamwidth_h = 2 * half_power_angle(h_level, coarse);
  // The narrower and the wider of the widths found (58/D degrees when
  // neither is).
  double narrow = 58 / request.dish_diameter, wide = narrow;
  bool found = false;
  for (double width : {beam.beamwidth_e, beam.beamwidth_h}) {
    if (!std::isfinite(width)) continue;
    narrow = found ? std::min(narrow, width) : width;
    wide = found ? std::max(wide, width) : width;
    found = true;
  }
  if (request.span > MOST_BEAMWIDTHS * wide) {
    char words[160];
    std::snprintf(words, sizeof words,
                  "--beam-span takes at most 100 beamwidths of this dish (%.6g degrees), not %.6g",
                  MOST_BEAMWIDTHS * wide, request.span);
    return make_failure(failure_code::usage, words, "--beam-span");
  }
  const double span = std::min(request.span > 0 ? request.span : 10 * wide, 90.0);
  // The figures are found over the span asked for, or ten beamwidths when
  // that is shorter: a short span cuts the cuts, not their figures.
  const double reach = std::max(span, std::min(10 * wide, 90.0));
  const double step = std::max(narrow / 12, reach / MOST_SAMPLES);
  const int samples = static_cast<int>(std::ceil(reach / step - 1e-9));
  std::vector<double> angles, e, h, co45, cross;
  for (int i = 0; i <= samples; ++i) {
    const double psi = std::min(i * step, reach);
    if (!angles.empty() && !(psi > angles.back())) break;  // no angle twice
    const transforms t = a.at(psi);
    angles.push_back(psi);
    e.push_back(std::norm(t.e()) / peak_co);
    h.push_back(std::norm(t.h()) / peak_co);
    co45.push_back(std::norm(t.i0) / peak_co);
    cross.push_back(std::norm(t.i2) / peak_co);
  }
  // The cuts to the span asked for, its end a sample of its own.
  for (size_t i = 0; i < angles.size() && angles[i] <= span * (1 + 1e-12); ++i) {
    beam.angle.push_back(angles[i]);
    beam.e_co.push_back(request.gain_dbi + db(e[i]));
    beam.h_co.push_back(request.gain_dbi + db(h[i]));
    beam.d45_co.push_back(request.gain_dbi + db(co45[i]));
    beam.d45_cross.push_back(request.gain_dbi + db(cross[i]));
  }
  if (beam.angle.back() < span * (1 - 1e-12)) {
    const transforms t = a.at(span);
    beam.angle.push_back(span);
    beam.e_co.push_back(request.gain_dbi + db(std::norm(t.e()) / peak_co));
    beam.h_co.push_back(request.gain_dbi + db(std::norm(t.h()) / peak_co));
    beam.d45_co.push_back(request.gain_dbi + db(std::norm(t.i0) / peak_co));
    beam.d45_cross.push_back(request.gain_dbi + db(std::norm(t.i2) / peak_co));
  }
  beam.searched_deg = angles.back();
  const auto [e_angle, e_side] = first_sidelobe(e_level, angles, e);
  const auto [h_angle, h_side] = first_sidelobe(h_level, angles, h);
  beam.sidelobe_e_deg = e_angle;
  beam.sidelobe_e_db = -db(e_side);
  beam.sidelobe_h_deg = h_angle;
  beam.sidelobe_h_db = -db(h_side);
  const size_t top = static_cast<size_t>(std::max_element(cross.begin(), cross.end()) - cross.begin());
  if (cross[top] > 0 && top + 1 < cross.size()) {
    const auto [angle, level] = refined_peak(cross_level, angles, top);
    beam.cross_deg = angle;
    beam.cross_db = -db(level);
  } else {
    // None, or still rising at the end of the reach: beyond it.
    beam.cross_deg = beam.cross_db = std::nan("");
    beam.cross_beyond = cross[top] > 0;
  }
  return beam;
}
