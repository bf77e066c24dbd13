// The BOR1 budget, the best-shift search and the gain, against closed forms
// and integrations done here on their own (Simpson's rule, 20000 steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "analysis/feed_budget.h"
#include "cosine_feed.h"

namespace {

const double PI = std::acos(-1.0);

/// The evaluation of a feed that has no fault.
feed_budget evaluated(const feed_grid& feed, const budget_request& request) {
  result<feed_budget> budget = evaluate_feed(feed, request);
  if (!budget.ok()) {
    ADD_FAILURE() << "a fault at " << budget.why().at << " degrees";
    return feed_budget();
  }
  return std::move(budget).value();
}

/// dish_at into `figures`; false on a fault.
bool figures_at(const feed_grid& feed, const budget_request& request, double half_angle,
                double shift, dish_figures& figures) {
  const result<dish_figures> found = dish_at(feed, request, half_angle, shift);
  if (found.ok()) figures = *found;
  return found.ok();
}

/// Simpson's rule for f over [a, b] (radians).
double simpson(const std::function<double(double)>& f, double a, double b) {
  const int n = 20000;
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * f(a + i * h);
  return sum * h / 3;
}

/// The aperture efficiency of a feed whose planes' complex fields are
/// e(theta) and h(theta), with G the mean power, by the textbook integral
///   2 cot^2(t0/2) |int_0^t0 (e + h)/2 tan(theta/2)|^2 / int_0^pi G sin,
/// and the classic table's variant with the in-phase amplitude instead.
struct textbook {
  double bor1, classic, polarization;
};
textbook integrate_feed(double q_e, double q_h, double d, double t0_degrees) {
  const double t0 = t0_degrees * PI / 180;
  auto amplitude = [](double q, double t) { return std::pow(std::max(std::cos(t), 0.0), q / 2); };
  auto phase = [d](double t) { return 2 * PI * d * (1 - std::cos(t)); };
  auto power = [&](double t) {
    return (std::pow(amplitude(q_e, t), 2) + std::pow(amplitude(q_h, t), 2)) / 2;
  };
  const double total = simpson([&](double t) { return power(t) * std::sin(t); }, 0, PI / 2);
  const double re = simpson([&](double t) {
    return (amplitude(q_e, t) + amplitude(q_h, t)) / 2 * std::cos(phase(t)) * std::tan(t / 2);
  }, 0, t0);
  const double im = simpson([&](double t) {
    return (amplitude(q_e, t) + amplitude(q_h, t)) / 2 * std::sin(phase(t)) * std::tan(t / 2);
  }, 0, t0);
  const double inphase = simpson([&](double t) {
    return std::sqrt(power(t) * std::cos(phase(t))) * std::tan(t / 2);
  }, 0, t0);
  const double co = simpson([&](double t) {
    return std::pow((amplitude(q_e, t) + amplitude(q_h, t)) / 2, 2) * std::sin(t);
  }, 0, t0);
  const double all = simpson([&](double t) { return power(t) * std::sin(t); }, 0, t0);
  const double cot2 = 1 / std::pow(std::tan(t0 / 2), 2);
  return {2 * cot2 * (re * re + im * im) / total, 2 * cot2 * inphase * inphase / total,
          co / all};
}

budget_request unblocked(double dish = 20) {
  budget_request request;
  request.dish_diameter = dish;
  request.shift_from = shift_choice::given;
  return request;
}

struct closed_form_case {
  double q;
  double best_percent;  // the published maximum of a cos^q feed
  int best_half_angle;
};

void PrintTo(const closed_form_case& c, std::ostream* out) {
  *out << "cos^" << c.q << " feed, best " << c.best_percent << " % at " << c.best_half_angle
       << " degrees";
}

class CosineFeedBudgets : public ::testing::TestWithParam<closed_form_case> {};

// With E = H there is no cross-polar field and no phase error: both budgets
// are the aperture efficiency of the closed form.
TEST_P(CosineFeedBudgets, AgreeWithEachOtherAndTheClosedForm) {
  const closed_form_case c = GetParam();
  const feed_budget budget = evaluated(cosine_feed(c.q, c.q), unblocked());
  ASSERT_EQ(budget.rows.size(), 71u);
  for (const dish_figures& row : budget.rows) {
    SCOPED_TRACE(row.half_angle);
    EXPECT_NEAR(100 * row.bor1.aperture, 100 * row.classic.with_phase, 0.05);
    EXPECT_NEAR(row.bor1.polarization, 1, 1e-12);
    EXPECT_NEAR(100 * row.bor1.aperture, 100 * integrate_feed(c.q, c.q, 0, row.half_angle).bor1,
                0.005);
  }
  EXPECT_NEAR(100 * budget.bor1.best_dish.bor1.aperture, c.best_percent, 0.05);
  EXPECT_NEAR(budget.bor1.best_dish.half_angle, c.best_half_angle, 1);
  EXPECT_NEAR(100 * budget.classic.best_dish.classic.with_phase, c.best_percent, 0.1);
}

INSTANTIATE_TEST_SUITE_P(ClosedForms, CosineFeedBudgets,
                         ::testing::Values(closed_form_case{2, 82.9, 66},
                                           closed_form_case{4, 82.0, 53}),
                         [](const ::testing::TestParamInfo<closed_form_case>& info) {
                           return "cos" + std::to_string(static_cast<int>(info.param.q));
                         });

// A phase centre 0.2 wavelengths off the focus: the BOR1 budget weighs the
// field by its phase, the classic table the power by the cosine of the
// phase error, so the classic reads lower.
TEST(BudgetsDiffer, WithAPhaseError) {
  const feed_grid feed = cosine_feed(2, 2, 0.2);
  dish_figures dish;
  ASSERT_TRUE(figures_at(feed, unblocked(), 64, 0, dish));
  const textbook expected = integrate_feed(2, 2, 0.2, 64);
  EXPECT_NEAR(expected.bor1, 0.794, 0.002);
  EXPECT_NEAR(expected.classic, 0.767, 0.002);
  EXPECT_NEAR(dish.bor1.aperture, expected.bor1, 1e-4);
  EXPECT_NEAR(dish.classic.with_phase, expected.classic, 0.001);
  EXPECT_LT(dish.bor1.phase, 1);
}

TEST(BudgetsDiffer, WithUnequalPlanesThePolarizationFactorIsBelowOne) {
  const feed_grid feed = cosine_feed(2, 6);
  for (double t0 : {40.0, 60.0, 75.5}) {
    dish_figures dish;
    ASSERT_TRUE(figures_at(feed, unblocked(), t0, 0, dish));
    const textbook expected = integrate_feed(2, 6, 0, t0);
    EXPECT_LT(dish.bor1.polarization, 0.999) << t0;
    EXPECT_NEAR(dish.bor1.polarization, expected.polarization, 1e-4) << t0;
    EXPECT_NEAR(dish.bor1.aperture, expected.bor1, 1e-4) << t0;
  }
}

// The search finds the phase centre of a feed built with one, whatever its
// boresight phase, for either budget and at any dish.
TEST(BestShift, FindsAKnownPhaseCentre) {
  for (double d : {-3.5, -0.35, 0.0, 0.27, 1.6, 3.2}) {
    const feed_grid feed = cosine_feed(2, 3, d, 0.9);
    for (double t0 : {55.0, 70.0}) {
      EXPECT_NEAR(best_shift(feed, unblocked(), t0, false), d, 0.005) << d << " " << t0;
      EXPECT_NEAR(best_shift(feed, unblocked(), t0, true), d, 0.005) << d << " " << t0;
    }
  }
  budget_request best = unblocked();
  best.shift_from = shift_choice::best;
  EXPECT_NEAR(evaluated(cosine_feed(2, 2, 0.45), best).shift, 0.45, 0.005);
}

TEST(Gain, OfADishAtFullEfficiency) {
  EXPECT_NEAR(dish_gain_dbi(1, 20), 35.96, 0.005);  // 10 log10((20 pi)^2)
  EXPECT_NEAR(dish_gain_dbi(0.5, 20), 35.96 - 3.01, 0.005);
  EXPECT_NEAR(half_angle_of(0.25), 90, 1e-12);
  EXPECT_NEAR(half_angle_of(1 / (4 * std::tan(32 * PI / 180))), 64, 1e-9);
}

TEST(GivenDish, IsEvaluatedAtItsOwnHalfAngle) {
  budget_request request = unblocked();
  request.dish_half_angle = half_angle_of(0.4);  // 64.01 degrees
  const feed_budget budget = evaluated(cosine_feed(2, 2), request);
  ASSERT_TRUE(budget.classic.has_given);
  EXPECT_NEAR(budget.classic.given.fd_ratio, 0.4, 1e-9);  // degrees by the 10-digit constant
  EXPECT_NEAR(budget.bor1.given.bor1.aperture, integrate_feed(2, 2, 0, request.dish_half_angle).bor1,
              1e-4);
  // However shallow: a dish of a half-angle of one degree is evaluated too.
  request.dish_half_angle = 1;
  EXPECT_TRUE(evaluated(cosine_feed(2, 2), request).bor1.has_given);
}

// A dish that is not a whole degree: the classic figures are the integrals
// to the exact half-angle (the spillover of a cos^q feed in closed form:
// 1 - cos^(q+1) t0), and they run on smoothly from degree to degree.
TEST(ClassicBudget, IntegratesToTheExactHalfAngle) {
  const feed_grid feed = cosine_feed(2, 2, 0.2);
  for (double t0 : {40.3, 62.5, 62.9, 75.75, 88.4}) {
    SCOPED_TRACE(t0);
    dish_figures dish;
    ASSERT_TRUE(figures_at(feed, unblocked(), t0, 0, dish));
    EXPECT_NEAR(dish.classic.spill, 1 - std::pow(std::cos(t0 * PI / 180), 3), 2e-4);
    EXPECT_NEAR(dish.classic.with_phase, integrate_feed(2, 2, 0.2, t0).classic, 1e-3);
    EXPECT_NEAR(dish.edge_db, 10 * std::log10(std::pow(std::cos(t0 * PI / 180), 2)), 0.02);
  }
  double before = -1;
  for (int tenth = 620; tenth <= 640; ++tenth) {
    dish_figures dish;
    ASSERT_TRUE(figures_at(feed, unblocked(), tenth / 10.0, 0, dish));
    if (before >= 0) {
      EXPECT_NEAR(100 * dish.classic.with_phase, before, 0.05) << tenth;
    }
    before = 100 * dish.classic.with_phase;
  }
}

// The BOR1 spillover of a cos^2 feed is 1 - cos^3 t0, and its aperture
// efficiency the textbook integral's; also for the shallowest dishes, whose
// half-angle takes less than one degree, one and part of the next, or two
// and part of the third.
TEST(Bor1Budget, TheSpilloverOfAShallowDishIsItsClosedForm) {
  const feed_grid feed = cosine_feed(2, 2);
  for (const double t0 : {0.6, 1.0, 1.5, 2.5, 3.25}) {
    SCOPED_TRACE(t0);
    dish_figures dish;
    ASSERT_TRUE(figures_at(feed, unblocked(), t0, 0, dish));
    const double expected = 1 - std::pow(std::cos(t0 * PI / 180), 3);
    EXPECT_NEAR(dish.bor1.spillover, expected, 2e-3 * expected);
    const double aperture = integrate_feed(2, 2, 0, t0).bor1;
    EXPECT_NEAR(dish.bor1.aperture, aperture, 2e-3 * aperture);
  }
}

// The spillover of cos^q feeds is 1 - cos^(q+1) t0 to 0.01 points over the
// whole range of dishes.
TEST(Bor1Budget, TheSpilloverOfCosineFeedsIsItsClosedFormEverywhere) {
  for (const double q : {1.0, 2.0, 4.5, 10.0}) {
    const feed_grid feed = cosine_feed(q, q);
    for (double t0 = 1; t0 <= 90; t0 += 0.75) {
      dish_figures dish;
      ASSERT_TRUE(figures_at(feed, unblocked(), t0, 0, dish));
      EXPECT_NEAR(100 * dish.bor1.spillover, 100 * (1 - std::pow(std::cos(t0 * PI / 180), q + 1)),
                  0.01)
          << "q " << q << ", t0 " << t0;
    }
  }
}

// A narrow feed, as a subreflector's is (cos^150 is 10 dB down at 10
// degrees, cos^600 at 5): its power falls by more than half within four
// degrees, and the spillover is still its closed form to 0.01 points.
TEST(Bor1Budget, TheSpilloverOfANarrowFeedIsItsClosedForm) {
  for (const double q : {150.0, 600.0}) {
    const feed_grid feed = cosine_feed(q, q);
    for (double t0 = 1; t0 <= 30; t0 += 0.7) {
      dish_figures dish;
      ASSERT_TRUE(figures_at(feed, unblocked(), t0, 0, dish));
      EXPECT_NEAR(100 * dish.bor1.spillover, 100 * (1 - std::pow(std::cos(t0 * PI / 180), q + 1)), 0.01)
          << "q " << q << ", t0 " << t0;
    }
  }
}

// A feed whose level falls in a step (uniform to the step, 80 dB down past
// it): every factor of every budget lies in 0..1 and their product is the
// total, at any dish about the step and beyond it; with the step inside the
// rim the spillover is 1 to 0.01 points (the power past the step is 1e-8).
TEST(Bor1Budget, AStepInThePatternKeepsEveryFactorInItsBounds) {
  for (const int step : {30, 50, 64}) {
    feed_grid feed;
    for (int i = 0; i < GRID_SIZE; ++i) {
      feed.e_power[i] = feed.h_power[i] = i <= step ? 1.0 : 1e-8;
      feed.e_phase[i] = feed.h_phase[i] = 0;
    }
    budget_request request = unblocked(20);
    request.feed_diameter = 1;
    for (double t0 = step - 3; t0 <= std::min(step + 20, 100); t0 += 0.25) {
      dish_figures dish;
      ASSERT_TRUE(figures_at(feed, request, t0, 0, dish));
      SCOPED_TRACE("step " + std::to_string(step) + ", t0 " + std::to_string(t0));
      const bor1_budget& b = dish.bor1;
      const std::pair<const char*, double> factors[] = {
          {"BOR1 spillover", b.spillover},       {"polarization", b.polarization},
          {"BOR1 illumination", b.illumination}, {"phase", b.phase},
          {"BOR1 blockage", b.blockage},         {"surface", b.surface},
          {"classic spillover", dish.classic.spill}, {"classic illumination", dish.classic.illum},
          {"classic blockage", dish.classic.block}};
      for (const auto& [name, factor] : factors) {
        EXPECT_GE(factor, 0) << name;
        EXPECT_LE(factor, 1) << name;
      }
      EXPECT_NEAR(b.aperture,
                  b.spillover * b.polarization * b.illumination * b.phase * b.blockage * b.surface,
                  1e-12);
      if (t0 >= step + 1) {
        EXPECT_NEAR(100 * b.spillover, 100, 0.01);
      }
    }
  }
}

// Within the degree of a step the power is taken as a straight line in dB
// between its two levels: for a feed that is just that (1 to 30 degrees, then
// falling 80 dB by 31 along a straight line in dB, then level), the BOR1
// spillover of a rim inside that degree is the integral's, done here by
// Simpson's rule over each piece.
TEST(Bor1Budget, ARimInsideAStepTakesTheStepAsAStraightLineInDb) {
  const double deg = PI / 180, fall = std::log(1e8) / deg;  // nepers a radian
  feed_grid feed;
  for (int i = 0; i < GRID_SIZE; ++i) {
    feed.e_power[i] = feed.h_power[i] = i <= 30 ? 1.0 : 1e-8;
    feed.e_phase[i] = feed.h_phase[i] = 0;
  }
  auto stepped = [&](double t) { return std::exp(-fall * (t - 30 * deg)) * std::sin(t); };
  const double flat = simpson([](double t) { return std::sin(t); }, 0, 30 * deg);
  const double total = flat + simpson(stepped, 30 * deg, 31 * deg) +
                       1e-8 * simpson([](double t) { return std::sin(t); }, 31 * deg, PI);
  for (const double t0 : {30.1, 30.25, 30.5, 30.9}) {
    SCOPED_TRACE(t0);
    dish_figures dish;
    ASSERT_TRUE(figures_at(feed, unblocked(), t0, 0, dish));
    const double inside = flat + simpson(stepped, 30 * deg, t0 * deg);
    EXPECT_NEAR(dish.bor1.spillover, inside / total, 1e-9);
  }
}

// The BOR1 blockage takes the disc of the feed out of the aperture as it
// is, at a blocked half-angle that is seldom a whole degree.
TEST(Bor1Budget, BlockageIsTheIntegralToTheExactBlockedAngle) {
  const feed_grid feed = cosine_feed(2, 2);
  auto independent = [&](double dish, double blocker, double t0_degrees) {
    const double t0 = t0_degrees * PI / 180;
    const double tb = 2 * std::atan(blocker / dish * std::tan(t0 / 2));
    auto field = [](double t) { return std::cos(t) * std::tan(t / 2); };
    const double open = 1 - simpson(field, 0, tb) / simpson(field, 0, t0);
    return open * open;
  };
  for (const auto& c : {std::make_tuple(13.0, 1.1, 60.0), std::make_tuple(13.0, 1.1, 20.0),
                        std::make_tuple(20.0, 3.3, 71.5), std::make_tuple(8.0, 0.37, 45.2)}) {
    budget_request request = unblocked(std::get<0>(c));
    request.feed_diameter = std::get<1>(c);
    dish_figures dish;
    ASSERT_TRUE(figures_at(feed, request, std::get<2>(c), 0, dish));
    const double expected = independent(std::get<0>(c), std::get<1>(c), std::get<2>(c));
    EXPECT_NEAR(dish.bor1.blockage, expected, 2e-5) << std::get<1>(c) << " " << std::get<2>(c);
    EXPECT_NEAR(dish.bor1.aperture,
                integrate_feed(2, 2, 0, std::get<2>(c)).bor1 * expected, 2e-4);
  }
  EXPECT_NEAR(blocked_half_angle(13, 1.1, 60), 2 * std::atan(1.1 / 13 * std::tan(PI / 6)) * 180 / PI,
              1e-9);
  // Continuous in the feed diameter: no steps where the blocked angle
  // passes a whole degree.
  for (int hundredth = 50; hundredth <= 250; ++hundredth) {
    budget_request request = unblocked(13);
    request.feed_diameter = hundredth / 100.0;
    dish_figures dish;
    ASSERT_TRUE(figures_at(feed, request, 60, 0, dish));
    EXPECT_NEAR(dish.bor1.blockage, independent(13, request.feed_diameter, 60), 1e-4)
        << hundredth;
  }
  // A feed that hides the whole dish leaves no aperture.
  budget_request hidden = unblocked(13);
  hidden.feed_diameter = 14;
  dish_figures dish;
  ASSERT_TRUE(figures_at(feed, hidden, 60, 0, dish));
  EXPECT_EQ(dish.bor1.blockage, 0);
}

// Each budget's best dish is the largest of that budget's own figure over
// the rows, and the two differ for a feed with unequal planes.
TEST(BestDish, IsTheMaximumOfEachBudgetsOwnMeasure) {
  const feed_budget budget = evaluated(cosine_feed(1.2, 5, 0.1), unblocked());
  double classic = 0, bor1 = 0;
  for (const dish_figures& row : budget.rows) {
    classic = std::max(classic, row.classic.with_phase);
    bor1 = std::max(bor1, row.bor1.aperture);
  }
  EXPECT_EQ(budget.classic.best_dish.classic.with_phase, classic);
  EXPECT_EQ(budget.bor1.best_dish.bor1.aperture, bor1);
  EXPECT_NE(budget.classic.best_dish.half_angle, budget.bor1.best_dish.half_angle);
}

// The given dish at its own best position: searched, not the shift in
// force.
TEST(GivenDish, ItsBestPositionIsSearched) {
  budget_request request = unblocked();
  request.dish_half_angle = 63.3;
  const feed_budget budget = evaluated(cosine_feed(2, 2, 0.6), request);
  for (const budget_answer* a : {&budget.classic, &budget.bor1}) {
    ASSERT_TRUE(a->has_given);
    EXPECT_EQ(a->given.shift, 0);
    EXPECT_NEAR(a->given_best_position.shift, 0.6, 0.005);
    EXPECT_GT(a->given_best_position.bor1.aperture, a->given.bor1.aperture + 0.05);
  }
}

// The searches take a dish's one measure alone once its classic budget
// holds: the same bits as the whole figures, at whole and cut half-angles,
// with and without the feed's shadow, any shift, unequal planes. So do the
// band's evaluator (which reads only the feed's powers and its phases'
// cosines and sines) and an evaluator made from those alone.
TEST(BestShift, TheMeasureAloneIsTheFiguresOne) {
  feed_grid feed = cosine_feed(2, 5, 0.3, 0.7, 1e-6);  // a floor: a rim past 90 degrees
  for (int i = 0; i < GRID_SIZE; ++i) feed.h_phase[i] += 0.4 * std::pow(i * PI / 180, 3);
  const evaluated_feed taken = evaluated(feed);
  for (const double blocker : {0.0, 1.5}) {
    budget_request request = unblocked();
    request.feed_diameter = blocker;
    dish_evaluator evaluator(feed, request);
    dish_evaluator of_taken(taken, request);
    const bor1_evaluator band(taken, request);
    for (const double t0 : {1.5, 33.0, 57.25, 64.0, 88.9, 99.5, 100.0}) {
      const bor1_weights weights = bor1_weights_for(t0, band.blocked(t0));
      const bor1_evaluator::amplitudes amplitudes = band.amplitudes_at(t0);
      for (const double shift : {-3.7, -0.41, 0.0, 0.125, 2.9}) {
        const dish_evaluator::shift_turn turn = evaluator.turn_of(shift, static_cast<int>(t0) + 1);
        const result<dish_figures> both = evaluator.figures(t0, shift, turn, true, false);
        ASSERT_TRUE(both.ok()) << t0;
        EXPECT_EQ(evaluator.bor1_aperture(t0, turn), both->bor1.aperture) << t0 << " " << shift;
        EXPECT_EQ(evaluator.classic_with_phase(t0, turn), both->classic.with_phase)
            << t0 << " " << shift << " " << blocker;
        const result<dish_figures> again = of_taken.figures(t0, shift, turn, true, false);
        ASSERT_TRUE(again.ok()) << t0;
        EXPECT_EQ(again->bor1.aperture, both->bor1.aperture) << t0 << " " << shift;
        EXPECT_EQ(again->classic.with_phase, both->classic.with_phase) << t0 << " " << shift;
        EXPECT_EQ(band.spillover(t0), both->bor1.spillover) << t0;
        EXPECT_EQ(band.aperture(t0, amplitudes, turn, weights, band.spillover(t0)),
                  both->bor1.aperture)
            << t0 << " " << shift << " " << blocker;
      }
    }
  }
}

// A feed whose best position moves with the dish (a phase of the fourth
// power of the angle besides a phase centre): --shift best takes the best
// position of the classic budget's best dish at the estimate.
TEST(BestShift, ForTheBestDishOfTheClassicBudget) {
  feed_grid feed = cosine_feed(2, 3, 0.3);
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double t = i * PI / 180;
    feed.e_phase[i] += 1.5 * std::pow(t, 4);
    feed.h_phase[i] += 1.5 * std::pow(t, 4);
  }
  // The best position depends on the dish.
  EXPECT_GT(std::fabs(best_shift(feed, unblocked(), 40, false) -
                      best_shift(feed, unblocked(), 80, false)), 0.05);
  budget_request estimate = unblocked();
  estimate.shift_from = shift_choice::estimate;
  const feed_budget at_estimate = evaluated(feed, estimate);
  double best = -1, angle = 0;
  for (const dish_figures& row : at_estimate.rows) {
    if (row.classic.with_phase > best) {
      best = row.classic.with_phase;
      angle = row.half_angle;
    }
  }
  budget_request best_request = unblocked();
  best_request.shift_from = shift_choice::best;
  const feed_budget at_best = evaluated(feed, best_request);
  EXPECT_EQ(at_best.shift, best_shift(feed, unblocked(), angle, false));
  EXPECT_NE(at_best.shift, best_shift(feed, unblocked(), angle, true));
}

// A zero level at the rim of the given dish is a fault of that kind, with
// its half-angle, not a figure taken as it is.
TEST(GivenDish, AZeroLevelAtItsRimIsAFault) {
  feed_grid feed = cosine_feed(2, 2);
  for (int i = 0; i < GRID_SIZE; ++i) {
    // Light beyond the axis's right angle, none from 95 degrees on.
    feed.e_power[i] = feed.h_power[i] = i < 95 ? 1e-3 + std::pow(std::cos(i * PI / 360), 4) : 0;
  }
  budget_request request = unblocked();
  request.dish_half_angle = 97.5;
  const result<feed_budget> budget = evaluate_feed(feed, request);
  ASSERT_FALSE(budget.ok());
  EXPECT_EQ(budget.why().code, failure_code::zero_edge);
  EXPECT_EQ(budget.why().at, 97.5);
  EXPECT_EQ(budget.why().exit_status(), 1);
  request.dish_half_angle = 80;
  EXPECT_TRUE(evaluate_feed(feed, request).ok());
}

}  // namespace
