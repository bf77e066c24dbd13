/*
 * Rates a reflector dish fed by a measured or computed feed pattern, by a classic strip budget and
 * a BOR1 budget, over half-angle and feed shift. evaluate_feed estimates the phase center, settles
 * on a shift, fills a row per whole half-angle and derives one answer per budget. A dish_evaluator
 * does the work: what depends on the powers is prepared once in its constructor, and a shift then
 * enters only as a rotation of the stored phase cosines and sines. Its methods share member
 * buffers (in-phase amplitude, strips, fields), so one evaluator must not serve two threads at
 * once. The shift search relies on this split to try many shifts of one dish cheaply.
 */
#include "analysis/feed_budget.h"
#include "pattern/grid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "analysis/golden_search.h"
#include "analysis/strips.h"
#include "pattern/core_math.h"

namespace {


/// The efficiency that a budget maximises.
double measure(const dish_figures& figures, bool bor1) {
  // The BOR1 figure already contains the surface factor and the classic one does not. That factor
  // is constant for a request, so the place of the maximum is the same either way, but the two
  // values are not directly comparable.
  return bor1 ? figures.bor1.aperture : figures.classic.with_phase;
}

/// The best whole half-angle of 20..90 among `rows` for a budget.
const dish_figures& best_row(const std::vector<dish_figures>& rows, bool bor1) {
  // `rows` must hold at least one entry, as the first is the starting candidate. The strict
  // comparison keeps the earlier row on a tie, which is the smaller half-angle for rows in rising
  // order.
  size_t best = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    if (measure(rows[i], bor1) > measure(rows[best], bor1)) best = i;
  }
  return rows[best];
}

}  // namespace

// Gain is efficiency times (pi D)^2 with D in wavelengths. For D = 10 and an efficiency of 0.5,
// 0.5 x 31.416^2 = 493.5, or 26.9 dBi.
double dish_gain_dbi(double efficiency, double dish_diameter) {
  const double circumference = PI * dish_diameter;
  return 10 * core_math::log10(efficiency * circumference * circumference);
}

// `rms` is in wavelengths, and zero, negative or NaN counts as a perfect surface. For 0.02, x =
// 0.2513 and x^2 = 0.0632, so the factor is about 0.939.
double ruze_factor(double rms) {
  if (!(rms > 0)) return 1;
  const double x = 4 * PI * rms;
  return core_math::exp10(-x * x / 2.302585092994045684);  // e^-x^2 as a power of 10
}

// Trapezoidal rule in one-degree steps, hence the halved end terms. The factor PI is what cos^2
// and sin^2 of the azimuth each give when integrated round the axis, one for each plane. Unit
// power in both planes out to 180 degrees comes to about 4 pi.
double radiated_power(const feed_grid& feed) {
  double total = 0;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double f = (feed.e_power[i] + feed.h_power[i]) * core_math::sin(i * (PI / 180));
    total += (i == 0 || i == GRID_SIZE - 1) ? f / 2 : f;
  }
  return PI * total * (PI / 180);
}

// Dividing by 360 both halves the angle and turns it into radians. A half-angle of 90 degrees
// gives 1 / (4 tan 45) = 0.25, and half_angle_of takes 0.25 back to 90.
double fd_ratio_of(double half_angle) {
  return 1 / (4 * core_math::tan(half_angle * PI / 360));
}

double half_angle_of(double fd_ratio) {
  return 2 * core_math::atan(1 / (4 * fd_ratio)) * 180 / PI;
}

namespace {

/// The square roots of the planes' powers at 0..`last` degrees.
void feed_amplitudes(const grid& e_power, const grid& h_power, int last, double* e, double* h) {
  // Both outputs need room for `last` + 1 entries. A negative power would become NaN here.
  for (int i = 0; i <= last; ++i) {
    e[i] = std::sqrt(e_power[i]);
    h[i] = std::sqrt(h_power[i]);
  }
}

/// cos and sin of each plane's phase less the E-plane's boresight phase,
/// at 0..100 degrees.
plane_phases feed_phases(const feed_grid& feed) {
  plane_phases p;
  // One reference serves both planes. Subtracting each plane's own boresight phase instead would
  // erase the phase difference between them, which the BOR1 fields depend on.
  const double ref = feed.e_phase[0];
  double e[LAST_PHASE_ERROR + 1], h[LAST_PHASE_ERROR + 1];
  for (int i = 0; i <= LAST_PHASE_ERROR; ++i) {
    e[i] = feed.e_phase[i] - ref;
    h[i] = feed.h_phase[i] - ref;
  }
  core_math::sincos_many(e, p.e_sin, p.e_cos, LAST_PHASE_ERROR + 1);
  core_math::sincos_many(h, p.h_sin, p.h_cos, LAST_PHASE_ERROR + 1);
  return p;
}

/// The phases `at_focus` turned back by a shift's `turn` at 0..`known`
/// degrees into `out`: the cosines, and the sines only `with_sines`.
void turn_back(const plane_phases& at_focus, const dish_evaluator::shift_turn& turn, int known,
               bool with_sines, plane_phases& out) {
  // Uses cos(a - b) = cos a cos b + sin a sin b, so a new shift needs no trigonometric calls per
  // plane. `out` must not be the same object as `at_focus`, because the sine loop below still
  // reads the original cosines. Entries past `known` are left untouched.
  for (int i = 0; i <= known; ++i) {
    const double c = turn.c[i], s = turn.s[i];
    out.e_cos[i] = at_focus.e_cos[i] * c + at_focus.e_sin[i] * s;
    out.h_cos[i] = at_focus.h_cos[i] * c + at_focus.h_sin[i] * s;
  }
  // Without sines, out.e_sin and out.h_sin are not written, so the caller must not read them. The
  // classic budget gets by with the cosines.
  if (!with_sines) return;
  for (int i = 0; i <= known; ++i) {
    const double c = turn.c[i], s = turn.s[i];
    out.e_sin[i] = at_focus.e_sin[i] * c - at_focus.e_cos[i] * s;
    out.h_sin[i] = at_focus.h_sin[i] * c - at_focus.h_cos[i] * s;
  }
}

/// Each plane's field, its amplitude turned by its phase, at 0..`last`
/// degrees (past 100 degrees with the phase of 100).
void plane_fields(const double* e_amplitude, const double* h_amplitude, const plane_phases& p,
                  int last, std::complex<double>* e_field, std::complex<double>* h_field) {
  for (int i = 0; i <= last; ++i) {
    // Holding the index at 100 also keeps it inside what turn_back filled. This differs from
    // inphase_at, which treats angles past 100 degrees as having no phase error.
    const int k = i <= LAST_PHASE_ERROR ? i : LAST_PHASE_ERROR;
    e_field[i] = {e_amplitude[i] * p.e_cos[k], e_amplitude[i] * p.e_sin[k]};
    h_field[i] = {h_amplitude[i] * p.h_cos[k], h_amplitude[i] * p.h_sin[k]};
  }
}

}  // namespace

// Stores the powers together with the phases already as cosines and sines, so evaluators built
// from the result skip feed_phases.
evaluated_feed evaluated(const feed_grid& feed) {
  evaluated_feed e;
  std::copy(feed.e_power, feed.e_power + GRID_SIZE, e.e_power);
  std::copy(feed.h_power, feed.h_power + GRID_SIZE, e.h_power);
  e.phases = feed_phases(feed);
  return e;
}

dish_evaluator::dish_evaluator(const feed_grid& feed, const budget_request& request)
    : dish_evaluator(feed.e_power, feed.h_power, feed_phases(feed), request) {}

dish_evaluator::dish_evaluator(const evaluated_feed& feed, const budget_request& request)
    : dish_evaluator(feed.e_power, feed.h_power, feed.phases, request) {}

// Combining the planes with zero phase errors gives the mean amplitude and the aperture and power
// strips, none of which move with the shift. The in-phase strips stored here are provisional: each
// evaluation overwrites them up to its own half-angle.
dish_evaluator::dish_evaluator(const grid& e_power, const grid& h_power,
                               const plane_phases& phases, const budget_request& request)
    : e_power_(e_power), h_power_(h_power), request_(request),
      surface_(ruze_factor(request.surface_rms)) {
  const combined_pattern combined = combine_planes(e_power, h_power, phase_errors());
  std::copy(combined.mean_amplitude, combined.mean_amplitude + GRID_SIZE, mean_);
  strips_ = compute_strips(mean_, combined.inphase_amplitude);
  feed_amplitudes(e_power, h_power, GRID_SIZE - 1, e_amplitude_, h_amplitude_);
  phases_ = phases;
  bor1_spillover_parts(e_power, h_power, both_, both_total_, &both_cumulative_);
}

namespace {

/// The BOR1 spillover efficiency of a dish of `half_angle` degrees from
/// bor1_spillover_parts' `both`, `cumulative` and `total`. At most 1: the
/// piece the rim cuts is integrated as a straight line in dB, the sphere's
/// whole piece by the cubic where it is smooth; the two may differ in their
/// last digits.
double spillover_at(const grid& both, const double* cumulative, double total,
                    double half_angle) {
  return std::min(1.0, bor1_power_integral(both, half_angle, cumulative) / total);
}

/// 1 - cos theta at 0..100 degrees: a shift's path, in wavelengths.
struct path_table {
  // Moving the feed by s wavelengths along the axis changes the path at theta by s (1 - cos
  // theta). At 60 degrees the entry is 0.5, so a shift of 0.2 turns the phase by 0.1 of a cycle.
  path_table() {
    double angle[LAST_PHASE_ERROR + 1], sine[LAST_PHASE_ERROR + 1];
    for (int i = 0; i <= LAST_PHASE_ERROR; ++i) angle[i] = i * (PI / 180);
    // The cosines land in `path` first and are then replaced in place by 1 - cos. The sines are
    // computed along the way and dropped.
    core_math::sincos_many(angle, sine, path, LAST_PHASE_ERROR + 1);
    for (int i = 0; i <= LAST_PHASE_ERROR; ++i) path[i] = 1 - path[i];
  }
  double path[LAST_PHASE_ERROR + 1];
};

}  // namespace

void dish_evaluator::inphase_at(const double* e_cos, const double* h_cos, int last) {
  for (int i = 0; i <= last; ++i) {
    const bool in = i <= LAST_PHASE_ERROR;
    const double r =
        (e_power_[i] * (in ? e_cos[i] : 1.0) + h_power_[i] * (in ? h_cos[i] : 1.0)) *
        0.5;
    // The root keeps the sign of r. Phase errors beyond a quarter turn can make the combined power
    // negative, and such a strip must subtract from the aperture sum: r = -0.25 gives -0.5, not
    // NaN.
    inphase_[i] = r >= 0 ? std::sqrt(r) : -std::sqrt(-r);
  }
}

// The shortcut for a shift search: it redoes the in-phase part and skips the checks of the row.
// Call it for a half-angle at which figures() has already succeeded, with a turn that reaches the
// degree above it (or 100, if less).
double dish_evaluator::classic_with_phase(double half_angle, const shift_turn& turn) {
  const int whole = static_cast<int>(half_angle);
  // The strip cut by the rim is interpolated between the whole degree below and the one above, so
  // one more entry is needed, except where the grid ends. At 52.3 degrees, entries 0..53 are
  // filled.
  const int last = whole < GRID_SIZE - 1 ? whole + 1 : whole;
  plane_phases turned;
  turn_back(phases_, turn, std::min(last, LAST_PHASE_ERROR), false, turned);
  inphase_at(turned.e_cos, turned.h_cos, last);
  compute_inphase_strips(inphase_, whole, strips_);
  return with_phase_at(strips_, inphase_, request_.dish_diameter, request_.feed_diameter,
                       half_angle);
}

void dish_evaluator::keep_bor1_dish(double half_angle) {
  // Spillover and weights depend on the half-angle, the powers and the request but not on the
  // shift, so a scan over shifts computes them once. Exact equality is intended: the slightest
  // change of angle refreshes them.
  if (half_angle == kept_half_angle_) return;
  spillover_ = spillover_at(both_, both_cumulative_, both_total_, half_angle);
  weights_ = bor1_weights_for(
      half_angle, blocked_half_angle(request_.dish_diameter, request_.feed_diameter, half_angle));
  kept_half_angle_ = half_angle;
}

// Repeats the BOR1 steps of figures() without the classic row, so it reports no fault. The sines
// are needed here because the fields are complex.
double dish_evaluator::bor1_aperture(double half_angle, const shift_turn& turn) {
  const int whole = static_cast<int>(half_angle);
  const int last = whole < GRID_SIZE - 1 ? whole + 1 : whole;
  plane_phases turned;
  turn_back(phases_, turn, std::min(last, LAST_PHASE_ERROR), true, turned);
  plane_fields(e_amplitude_, h_amplitude_, turned, last, e_field_, h_field_);
  keep_bor1_dish(half_angle);
  return compute_bor1_budget(e_field_, h_field_, weights_, spillover_).aperture * surface_;
}

dish_evaluator::shift_turn dish_evaluator::turn_for(double shift, int last) {
  // Built at the first call and shared by later ones; C++ makes the initialization of a local
  // static thread-safe.
  static const path_table table;
  shift_turn turn;
  const double whole_turn = shift * 2 * PI_APPROX;
  // Entries beyond `count` are not filled, so a turn made for a small dish must not be used for a
  // larger one.
  const int count = std::min(last, LAST_PHASE_ERROR) + 1;
  double path[LAST_PHASE_ERROR + 1];
  for (int i = 0; i < count; ++i) path[i] = table.path[i] * whole_turn;
  core_math::sincos_many(path, turn.s, turn.c, count);
  return turn;
}

result<dish_figures> dish_evaluator::figures(double half_angle, double shift, bool with_bor1) {
  const int whole = static_cast<int>(half_angle);
  return figures(half_angle, shift, turn_of(shift, whole + 1), with_bor1);
}

// The in-phase amplitude and its strips must be refreshed before efficiency_at reads them, as the
// buffers may still hold another shift or dish. A fault in the classic row ends the call before
// any BOR1 work. With `with_gains` off, the rim level and the gains are not computed, which is
// enough for comparing shifts.
result<dish_figures> dish_evaluator::figures(double half_angle, double shift,
                                             const shift_turn& turn, bool with_bor1,
                                             bool with_gains) {
  const int whole = static_cast<int>(half_angle);
  const int last = whole < GRID_SIZE - 1 ? whole + 1 : whole;  // the cut strip's end
  // Each plane's phase error as its cosine and sine, at 0..100 degrees.
  const int known = std::min(last, LAST_PHASE_ERROR);
  plane_phases turned;
  turn_back(phases_, turn, known, with_bor1, turned);
  const grid& inphase = inphase_;
  inphase_at(turned.e_cos, turned.h_cos, last);
  compute_inphase_strips(inphase, whole, strips_);
  dish_figures figures;
  figures.half_angle = half_angle;
  figures.shift = shift;
  const result<efficiency_row> row = efficiency_at(
      strips_, mean_, inphase, request_.dish_diameter, request_.feed_diameter, half_angle);
  if (!row.ok()) return row.why();
  figures.classic = *row;
  figures.fd_ratio = figures.classic.fd_ratio;
  figures.edge_db = figures.classic.edge_db;
  if (with_gains) {
    // Adds the extra spreading loss on the longer path to the rim, (1 + cos theta) / 2 in
    // amplitude. At 90 degrees that is 20 log10(0.5) = -6.02 dB on top of the feed's own edge
    // level.
    figures.rim_db = figures.edge_db +
                     20 * core_math::log10((1 + core_math::cos(half_angle * PI / 180)) / 2);
  }
  figures.surface = surface_;
  if (with_bor1) {
    std::complex<double>* const e_field = e_field_;
    std::complex<double>* const h_field = h_field_;
    plane_fields(e_amplitude_, h_amplitude_, turned, last, e_field, h_field);
    keep_bor1_dish(half_angle);
    figures.bor1 = compute_bor1_budget(e_field, h_field, weights_, spillover_);
    figures.bor1.surface = surface_;
    figures.bor1.aperture *= surface_;
  }
  if (with_gains) {
    // The surface factor is applied here because the classic row leaves it out. The BOR1 aperture
    // was multiplied by it above, so applying it again below would count it twice.
    figures.classic_gain_dbi =
        dish_gain_dbi(figures.classic.with_phase * surface_, request_.dish_diameter);
    figures.bor1_gain_dbi = dish_gain_dbi(figures.bor1.aperture, request_.dish_diameter);
  }
  return figures;
}


// Keeps a pointer to `feed`, which must outlive this object. Only the cumulative integral up to
// 100 degrees is stored, which limits the dishes it can serve.
bor1_evaluator::bor1_evaluator(const evaluated_feed& feed, const budget_request& request)
    : feed_(&feed), dish_diameter_(request.dish_diameter), feed_diameter_(request.feed_diameter),
      surface_(ruze_factor(request.surface_rms)) {
  grid both, cumulative;
  bor1_spillover_parts(feed.e_power, feed.h_power, both, both_total_, &cumulative);
  std::copy(cumulative, cumulative + LAST_PHASE_ERROR + 1, cumulative_);
}

double bor1_evaluator::blocked(double half_angle) const {
  return blocked_half_angle(dish_diameter_, feed_diameter_, half_angle);
}

double bor1_evaluator::spillover(double half_angle) const {
  // The sum of the planes is rebuilt on each call rather than stored, so callers should fetch the
  // spillover once per half-angle and pass it to aperture().
  grid both;
  for (int i = 0; i < GRID_SIZE; ++i) both[i] = feed_->e_power[i] + feed_->h_power[i];
  return spillover_at(both, cumulative_, both_total_, half_angle);
}

bor1_evaluator::amplitudes bor1_evaluator::amplitudes_at(double half_angle) const {
  const int whole = static_cast<int>(half_angle);
  const int last = whole < GRID_SIZE - 1 ? whole + 1 : whole;
  amplitudes a;
  feed_amplitudes(feed_->e_power, feed_->h_power, last, a.e, a.h);
  return a;
}

// `a`, `weights` and `spillover` must all belong to this `half_angle`; nothing here checks it. The
// work is done in local buffers, so the object itself is not changed.
double bor1_evaluator::aperture(double half_angle, const amplitudes& a,
                                const dish_evaluator::shift_turn& turn,
                                const bor1_weights& weights, double spillover) const {
  const int whole = static_cast<int>(half_angle);
  const int last = whole < GRID_SIZE - 1 ? whole + 1 : whole;
  const int known = std::min(last, LAST_PHASE_ERROR);
  // Indices run to the whole degree plus one, so 102 entries cover half-angles below 101 degrees.
  std::complex<double> e_field[LAST_PHASE_ERROR + 2], h_field[LAST_PHASE_ERROR + 2];
  plane_phases turned;
  turn_back(feed_->phases, turn, known, true, turned);
  plane_fields(a.e, a.h, turned, last, e_field, h_field);
  const double value = compute_bor1_budget(e_field, h_field, weights, spillover).aperture * surface_;
  // Infinities are returned as NaN too, so a caller that tests with > does not take such a value
  // for a maximum.
  return std::isfinite(value) ? value : std::nan("");
}

// Sets up a whole evaluator for a single dish. For several dishes or shifts of one feed, keep one
// dish_evaluator instead.
result<dish_figures> dish_at(const feed_grid& feed, const budget_request& request,
                             double half_angle, double shift) {
  return dish_evaluator(feed, request).figures(half_angle, shift, true);
}

// Both directions start at zero shift (cosine 1, sine 0), so up() is valid before the first
// next(). Entries past `last` stay at zero shift, so `last` must cover the dish being scanned.
shift_walk::shift_walk(const dish_evaluator::shift_turn& step, int last)
    : step_(step), last_(std::min(last, LAST_PHASE_ERROR)) {
  std::fill(std::begin(up_.c), std::end(up_.c), 1.0);
  std::fill(std::begin(up_.s), std::end(up_.s), 0.0);
  down_ = up_;
}

void shift_walk::next() {
  // Rotates `up_` forward and `down_` back by one step using the angle-sum formulas. After j calls
  // they stand at +j and -j steps, with no further sine or cosine calls. The old values are copied
  // first because each new one needs both.
  for (int i = 0; i <= last_; ++i) {
    const double c = step_.c[i], s = step_.s[i];
    const double uc = up_.c[i], us = up_.s[i], dc = down_.c[i], ds = down_.s[i];
    up_.c[i] = uc * c - us * s;
    up_.s[i] = us * c + uc * s;
    down_.c[i] = dc * c + ds * s;
    down_.s[i] = ds * c - dc * s;
  }
}

// `scanned` holds 2 `steps` + 1 values with zero shift in the middle: for 40 steps, j = -3 is at
// index 37. Starting from 0 with a strict comparison lets zero shift win a tie for the maximum.
int best_step(const double* scanned, int steps) {
  int best = 0;
  for (int j = -steps; j <= steps; ++j) {
    if (scanned[steps + j] > scanned[steps + best]) best = j;
  }
  return best;
}

double best_shift(const feed_grid& feed, const budget_request& request, double half_angle,
                  bool bor1) {
  dish_evaluator evaluator(feed, request);
  return best_shift(evaluator, half_angle, bor1);
}

double best_shift(dish_evaluator& evaluator, double half_angle, bool bor1) {
  auto judged = [&](const result<dish_figures>& figures) {
    if (!figures.ok()) return -1.0;  // a fault is never the best
    const double v = measure(*figures, bor1);
    return std::isfinite(v) ? v : -1.0;
  };
  // Once the classic budget holds at the first shift, the measure alone
  // (the BOR1 aperture efficiency, or the classic efficiency with phase
  // error): the classic budget's faults do not depend on the shift (a zero
  // edge and the figures of the mean pattern do not; the in-phase sums are
  // bounded by the mean's, finite there).
  bool alone = false;
  auto at = [&](double shift, const dish_evaluator::shift_turn& turn) {
    if (!alone) return judged(evaluator.figures(half_angle, shift, turn, bor1, false));
    const double v = bor1 ? evaluator.bor1_aperture(half_angle, turn)
                          : evaluator.classic_with_phase(half_angle, turn);
    return std::isfinite(v) ? v : -1.0;
  };
  auto value = [&](double shift) {
    return at(shift, evaluator.turn_of(shift, static_cast<int>(half_angle) + 1));
  };
  // The scan over +-40 steps, then a golden section round its best step.
  constexpr double STEP = 0.1;
  // Adding 0.5 rounds to the nearest count. Without it a quotient just under a whole number would
  // lose a step, as 0.3 / 0.1 does in doubles: it truncates to 2.
  constexpr int STEPS = static_cast<int>(SEARCHED_SHIFT / STEP + 0.5);
  const int last = static_cast<int>(half_angle) + 1;
  shift_walk walk(evaluator.turn_of(STEP, last), last);
  double scanned[2 * STEPS + 1];
  const result<dish_figures> first = evaluator.figures(half_angle, 0, walk.up(), bor1, false);
  scanned[STEPS] = judged(first);
  alone = first.ok();
  for (int j = 1; j <= STEPS; ++j) {
    walk.next();
    scanned[STEPS + j] = at(j * STEP, walk.up());
    scanned[STEPS - j] = at(-j * STEP, walk.down());
  }
  const int j = best_step(scanned, STEPS);
  const double best = j * STEP, best_value = scanned[STEPS + j];
  // The bracket is one step either side of the best: for j = -3 it runs from -0.4 to -0.2. If the
  // best step is at an end of the scan, the result can lie up to one step outside it.
  const double found = golden_max(value, best - STEP, best + STEP, 1e-6);
  // Golden sections assume a single peak in the bracket. If that fails and they end lower than the
  // scanned value, the scanned step is returned.
  return value(found) >= best_value ? found : best;
}

namespace {

/// The answer of one budget, or the first fault of a dish it evaluates.
result<budget_answer> answer_for(dish_evaluator& evaluator, const budget_request& request,
                                 const std::vector<dish_figures>& rows, double shift,
                                 bool bor1) {
  budget_answer answer;
  answer.best_dish = best_row(rows, bor1);
  struct dish {
    double half_angle;
    double shift;
    dish_figures* figures;
  };
  const double angle = answer.best_dish.half_angle;
  auto position = [&](double half_angle) {
    return request.positions ? best_shift(evaluator, half_angle, bor1) : shift;
  };
  // Each entry points at the field of `answer` it fills, so one loop evaluates one dish or three.
  // With request.positions off, the best position is simply the shift of the rows.
  std::vector<dish> dishes = {{angle, position(angle), &answer.best_position}};
  if (request.dish_half_angle > 0) {
    answer.has_given = true;
    const double given = request.dish_half_angle;
    dishes.push_back({given, shift, &answer.given});
    dishes.push_back({given, position(given), &answer.given_best_position});
  }
  for (const dish& d : dishes) {
    // Evaluated afresh with gains, since best_shift returns a shift and not the figures that go
    // with it.
    const result<dish_figures> figures = evaluator.figures(d.half_angle, d.shift, true);
    if (!figures.ok()) return figures.why();
    *d.figures = *figures;
  }
  return answer;
}

}  // namespace

result<feed_budget> evaluate_feed(const feed_grid& feed, const budget_request& request) {
  feed_budget budget;
  budget.estimate =
      estimate_phase_center(feed.e_power, feed.e_phase, feed.h_power, feed.h_phase);
  dish_evaluator evaluator(feed, request);
  auto rows_at = [&](double shift) -> result<std::vector<dish_figures>> {
    std::vector<dish_figures> rows;
    // The turn depends on the shift and not on the half-angle, so one serves the rows from 20 to
    // 90 degrees.
    const dish_evaluator::shift_turn turn = evaluator.turn_of(shift);
    for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
      result<dish_figures> row = evaluator.figures(k, shift, turn, true);
      if (!row.ok()) return row.why();
      rows.push_back(*row);
    }
    return rows;
  };
  // For the `best` choice too, the phase center estimate is the starting point, as a dish must be
  // picked before its position can be searched.
  double shift = request.shift_from == shift_choice::given ? request.shift
                                                           : budget.estimate.center;
  result<std::vector<dish_figures>> rows = rows_at(shift);
  if (!rows.ok()) return rows.why();
  if (request.shift_from == shift_choice::best) {
    // The best position for the best dish at the estimate; then the rows
    // at that position.
    shift = best_shift(evaluator, best_row(*rows, false).half_angle, false);
    // The search runs once, on the classic measure, and its shift serves the rows of both budgets.
    // The best half-angle may differ at the new shift; answer_for picks it again from these rows.
    rows = rows_at(shift);
    if (!rows.ok()) return rows.why();
  }
  budget.shift = shift;
  budget.rows = std::move(rows).value();
  for (auto [answer, bor1] : {std::make_pair(&budget.classic, false),
                              std::make_pair(&budget.bor1, true)}) {
    const result<budget_answer> found = answer_for(evaluator, request, budget.rows, shift, bor1);
    if (!found.ok()) return found.why();
    *answer = *found;
  }
  return budget;
}
