// The whole evaluation of a feed for a dish: both budgets over the
// half-angles, the best dish, the best feed position, a given dish.
#ifndef PARABEFF_ANALYSIS_FEED_BUDGET_H_
#define PARABEFF_ANALYSIS_FEED_BUDGET_H_

#include <complex>
#include <vector>

#include "analysis/bor1_budget.h"
#include "analysis/efficiency_table.h"
#include "analysis/phase_center.h"
#include "analysis/strips.h"
#include "pattern/grid.h"

/// A feed on the 1-degree grid: both planes' power and phase (radians).
struct feed_grid {
  grid e_power, h_power, e_phase, h_phase;
};

/// The power the feed radiates, up to its scale: int |E|^2 dOmega with
/// |E|^2 = P_E cos^2 phi + P_H sin^2 phi, pi int_0^pi (P_E + P_H) sin,
/// by the trapezoid rule on the grid (second order: 1e-4 of the closed form
/// for cos^q feeds; the budgets that divide by it use their own rules).
double radiated_power(const feed_grid& feed);

/// The searches' reach: the best dish among the table's whole half-angles
/// FIRST_HALF_ANGLE..LAST_HALF_ANGLE (20 to 90), the best shift within
/// SEARCHED_SHIFT wavelengths either way (a scan in steps of 0.1, then
/// golden sections round the best step). An answer at either end may have a
/// better one beyond it.
constexpr double SEARCHED_SHIFT = 4;

/// How the phase-centre shift is chosen.
enum class shift_choice { given, estimate, best };

/// What to evaluate.
struct budget_request {
  double dish_diameter = 0;  ///< wavelengths, above 0
  double feed_diameter = 0;  ///< wavelengths, 0 or more
  shift_choice shift_from = shift_choice::estimate;
  double shift = 0;          ///< wavelengths, for shift_choice::given
  /// A dish to evaluate: its half-angle in degrees (above 0, at most 100),
  /// or 0 for none.
  double dish_half_angle = 0;
  /// The rms error of the dish's surface, wavelengths (0 for none).
  double surface_rms = 0;
  /// The best feed positions of the best and the given dish searched;
  /// false: taken at the shift in force (a caller that needs only the
  /// dishes' figures there, as a tuner's goal does).
  bool positions = true;
};

/// Ruze's factor of a surface of rms error `rms` wavelengths: the part of
/// the gain left, exp(-(4 pi rms)^2).
double ruze_factor(double rms);

/// Both budgets of one dish at one shift.
struct dish_figures {
  double half_angle = 0;   ///< degrees
  double fd_ratio = 0;
  double shift = 0;        ///< wavelengths
  efficiency_row classic;  ///< as a row of the table
  bor1_budget bor1;        ///< with the surface factor in its aperture efficiency
  double surface = 1;      ///< Ruze's factor, in both gains
  double edge_db = 0;      ///< feed level at the rim (classic Edge)
  double rim_db = 0;       ///< with the space loss 20 log10((1 + cos t0) / 2)
  double classic_gain_dbi = 0;
  double bor1_gain_dbi = 0;
};

/// The figures of one budget: the best dish at the shift in force, the
/// best feed position at that dish, and the given dish (if any) at the shift
/// in force and at its own best position.
struct budget_answer {
  dish_figures best_dish;
  dish_figures best_position;
  bool has_given = false;
  dish_figures given;
  dish_figures given_best_position;
};

/// Everything: the estimate, the shift used, the rows for half-angles
/// 20..90 at that shift, and the answers of both budgets.
struct feed_budget {
  phase_center_estimate estimate;
  double shift = 0;
  std::vector<dish_figures> rows;  ///< half-angles 20..90
  budget_answer classic;           ///< maximising TOTAL with phase error
  budget_answer bor1;              ///< maximising the BOR1 aperture efficiency
};

/// The gain of a dish of `dish_diameter` wavelengths at `efficiency`:
/// 10 log10(efficiency (pi D)^2), dBi.
double dish_gain_dbi(double efficiency, double dish_diameter);

/// The half-angle (degrees) of a dish of `fd_ratio`: 2 atan(1 / (4 f/D)).
double half_angle_of(double fd_ratio);

/// The f/D of a dish of `half_angle` degrees: 1 / (4 tan(half_angle / 2)).
double fd_ratio_of(double half_angle);

/// Evaluates `feed` for `request`; or the first fault of the classic budget
/// (zero_edge, not_finite, with its half-angle) at a row, a best dish, the
/// given dish or a best position.
result<feed_budget> evaluate_feed(const feed_grid& feed, const budget_request& request);

/// cos and sin of each plane's phase at 0..100 degrees.
struct plane_phases {
  double e_cos[LAST_PHASE_ERROR + 1], e_sin[LAST_PHASE_ERROR + 1];
  double h_cos[LAST_PHASE_ERROR + 1], h_sin[LAST_PHASE_ERROR + 1];
};

/// A feed as the evaluators below take it: both planes' power on the grid,
/// and the cosines and sines of their phases less the E-plane's boresight
/// phase at 0..100 degrees, which is all they read of the phases. What a
/// search over many feeds keeps of each (6 kB).
struct evaluated_feed {
  grid e_power, h_power;
  plane_phases phases;
};

/// `feed` as the evaluators take it.
evaluated_feed evaluated(const feed_grid& feed);

/// The figures of one feed for many dishes and shifts: what a shift does not
/// change (the power of both planes, its strips) is worked out once; a shift
/// changes the phase errors and the in-phase strips up to the half-angle.
/// Holds `feed` (its powers) and `request` by reference: they must outlive
/// it.
class dish_evaluator {
 public:
  dish_evaluator(const feed_grid& feed, const budget_request& request);
  /// The same of evaluated(feed), to the bit.
  dish_evaluator(const evaluated_feed& feed, const budget_request& request);
  /// cos and sin of the path phase 2 pi shift (1 - cos theta) at 0..100
  /// degrees: what a shift turns the phases by.
  struct shift_turn {
    double c[LAST_PHASE_ERROR + 1], s[LAST_PHASE_ERROR + 1];
  };
  /// ... up to `last` degrees (at most 100) only.
  shift_turn turn_of(double shift, int last = LAST_PHASE_ERROR) const {
    return turn_for(shift, last);
  }
  /// The same, of any feed.
  static shift_turn turn_for(double shift, int last = LAST_PHASE_ERROR);

  /// dish_at, with the BOR1 budget worked out only when `with_bor1`.
  result<dish_figures> figures(double half_angle, double shift, bool with_bor1);
  /// The same with the shift's turn given (as turn_of gives it, or close),
  /// and without the edge level at the rim and the gains unless
  /// `with_gains` (a search needs only the efficiencies).
  result<dish_figures> figures(double half_angle, double shift, const shift_turn& turn,
                               bool with_bor1, bool with_gains = true);
  /// The BOR1 aperture efficiency alone of figures(half_angle, ..., turn,
  /// true), to the last bit, without the classic budget (nor its faults).
  double bor1_aperture(double half_angle, const shift_turn& turn);
  /// The classic efficiency with phase error alone of figures(half_angle,
  /// ..., turn, false), to the last bit, without the classic budget's
  /// checks.
  double classic_with_phase(double half_angle, const shift_turn& turn);

 private:
  /// The BOR1 spillover and weights of a dish of `half_angle`, kept.
  void keep_bor1_dish(double half_angle);
  /// The in-phase amplitude at 0..`last` degrees into inphase_: the signed
  /// root of the mean cosine-weighted power (none past 100 degrees).
  void inphase_at(const double* e_cos, const double* h_cos, int last);

  dish_evaluator(const grid& e_power, const grid& h_power, const plane_phases& phases,
                 const budget_request& request);

  const grid& e_power_;
  const grid& h_power_;
  const budget_request& request_;
  double surface_;
  grid mean_;
  strip_table strips_;
  grid e_amplitude_, h_amplitude_;  ///< the square roots of the powers
  /// cos and sin of each plane's phase less the E-plane's boresight phase,
  /// and 1 - cos theta, at 0..100 degrees: a shift's phase errors are these
  /// phases turned back by its turn, one sine and one cosine a degree for
  /// both planes.
  plane_phases phases_;
  grid both_;                    ///< P_E + P_H, for the BOR1 spillover
  grid both_cumulative_;         ///< its integral to each whole degree
  double both_total_ = 0;        ///< its integral over the whole sphere
  double kept_half_angle_ = -1;  ///< the dish whose BOR1 spillover and weights are kept
  double spillover_ = 0;
  bor1_weights weights_;
  /// Room for one dish's in-phase amplitude and co-polar fields, kept so
  /// that a dish does not clear it: each dish writes and reads entries 0 up
  /// to the whole degree above its half-angle only.
  grid inphase_ = {};
  std::complex<double> e_field_[GRID_SIZE], h_field_[GRID_SIZE];
};

/// The BOR1 aperture efficiency alone of one feed for many dishes and
/// shifts: the part of a dish_evaluator that a search over many feeds at
/// once needs of each (the band's), its numbers to the last bit those of
/// dish_evaluator::figures(...).bor1.aperture. Holds `feed` by reference
/// (it must outlive the evaluator) and keeps of its own only the
/// spillover's integrals to each whole degree up to 100 and over the
/// sphere, under 1 kB: the amplitudes are taken from the feed's powers once
/// a dish, and the powers near the rim at each spillover.
class bor1_evaluator {
 public:
  bor1_evaluator(const evaluated_feed& feed, const budget_request& request);
  /// The planes' amplitudes (the square roots of their powers) at 0 up to
  /// the whole degree above a dish's half-angle: what does not change with
  /// the shift, for many shifts at one dish.
  struct amplitudes {
    double e[LAST_PHASE_ERROR + 2], h[LAST_PHASE_ERROR + 2];
  };
  amplitudes amplitudes_at(double half_angle) const;
  /// The efficiency at `half_angle` degrees (above 0, at most 100) with the
  /// amplitudes `a` (amplitudes_at(half_angle)), the shift's turn `turn`
  /// (dish_evaluator::turn_of of the shift), the dish's `weights`
  /// (bor1_weights_for it) and its `spillover` (spillover(half_angle)): NaN
  /// where it is not finite. One evaluator serves many threads at once.
  double aperture(double half_angle, const amplitudes& a, const dish_evaluator::shift_turn& turn,
                  const bor1_weights& weights, double spillover) const;
  /// The BOR1 spillover efficiency of a dish of `half_angle` degrees (above
  /// 0, at most 100).
  double spillover(double half_angle) const;
  /// The half-angle (degrees) of the feed's shadow at a dish of `half_angle`.
  double blocked(double half_angle) const;

 private:
  const evaluated_feed* feed_;
  double dish_diameter_, feed_diameter_, surface_;
  /// The integral of (P_E + P_H) sin theta to each whole degree 0..100, and
  /// over the sphere (bor1_spillover_parts').
  double cumulative_[LAST_PHASE_ERROR + 1];
  double both_total_ = 0;
};

/// The turns of the shifts j * step of a scan, j = 0, 1, 2, ... up and
/// down: each worked out from the one before by turning it by the step's
/// turn (at 0..`last` degrees), not by sines and cosines of its own.
class shift_walk {
 public:
  shift_walk(const dish_evaluator::shift_turn& step, int last);
  /// On to the next j: up() the turn of +j steps, down() of -j.
  void next();
  const dish_evaluator::shift_turn& up() const { return up_; }
  const dish_evaluator::shift_turn& down() const { return down_; }

 private:
  dish_evaluator::shift_turn step_, up_, down_;
  int last_;
};

/// The step j (-steps..steps) of the largest of `scanned` (scanned[steps +
/// j] the value at step j): the first such from -steps up, 0 unless one
/// beats it.
int best_step(const double* scanned, int steps);

/// Both budgets of a dish of `half_angle` degrees with the feed shifted by
/// `shift` wavelengths; or the fault of the classic budget.
result<dish_figures> dish_at(const feed_grid& feed, const budget_request& request,
                             double half_angle, double shift);

/// The shift (wavelengths) that maximises the classic efficiency with phase
/// error (`bor1` false) or the BOR1 aperture efficiency (true) of a dish of
/// `half_angle` degrees: a scan of +-4 wavelengths in steps of 0.1, then a
/// golden-section search round the best step, to 1e-6 wavelengths.
double best_shift(const feed_grid& feed, const budget_request& request, double half_angle,
                  bool bor1);
/// The same through an evaluator of the feed and request.
double best_shift(dish_evaluator& evaluator, double half_angle, bool bor1);

#endif  // PARABEFF_ANALYSIS_FEED_BUDGET_H_
