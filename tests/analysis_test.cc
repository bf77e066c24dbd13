/*
 * Checks the efficiency table, the phase-centre estimate and the displacement sweep against closed
 * forms, mostly those of an isotropic feed, and against the same figures worked out from scratch.
 * A test fills the powers and phases of a record degree by degree, then apply_phase_center_shift
 * turns phases into phase errors, combine_planes turns powers and errors into mean and in-phase
 * amplitudes, and the table or a sweep step sums those. The order matters, since each stage reads
 * what the one before it stored. The table and the sweep also share result arrays, which several
 * tests rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "analysis/efficiency_table.h"
#include "analysis/phase_center.h"
#include "analysis/strips.h"
#include "run/analysis_record.h"
#include "run/run_driver.h"
#include "test_support.h"

namespace {

using ::testing::ExitedWithCode;

constexpr double DEG = 1 / DEG_PER_RAD;  // one degree in radians

/// A feed radiating the same power in every direction, with no phase error.
void make_isotropic(analysis_record& record, double dish, double feed) {
  for (int i = 0; i < GRID_SIZE; ++i) {
    record.e_power[i] = record.h_power[i] = 1;
    record.e_phase[i] = record.h_phase[i] = 0;
  }
  record.dish_diameter = dish;
  record.feed_diameter = feed;
  // The phase errors must be set before the planes are combined, because the in-phase amplitude is
  // built from them.
  record.apply_phase_center_shift(0);
  record.combine_planes();
}

/// Integral of tan(theta/2) from a to b (radians): the isotropic aperture sum.
double tan_half_integral(double a, double b) {
  // The antiderivative of tan(x/2) is -2 ln cos(x/2). From 0 to 60 degrees this gives -2 ln cos 30
  // = 0.2877.
  return 2 * std::log(std::cos(a / 2)) - 2 * std::log(std::cos(b / 2));
}

// Runs the table on the record and returns what it printed. Many tests call it only for the arrays
// it fills in the record, and the capture then keeps the rows out of the test log.
std::string table_of(analysis_record& record) {
  console_capture console;
  must(record.compute_efficiency_table());
  return console.out();
}

TEST(EfficiencyTable, HeadingsAndRowFormat) {
  analysis_record record;
  make_isotropic(record, 10, 0);
  const std::vector<std::string> lines = split_lines(table_of(record));
  // Two blank lines, three heading lines (the last one empty) and a row for each whole half-angle
  // from 20 to 90. The row of half-angle k is therefore lines[5 + k - 20].
  ASSERT_EQ(lines.size(), 2u + 3u + 71u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2],
            "  Half   f/D       Edge     -----------------EFFICIENCIES-------------");
  EXPECT_EQ(lines[3],
            " Angle            Illum     TOTAL    Illum     Spillover  Blockage  Phase");
  EXPECT_EQ(lines[4], "");
  // 1/(4 tan 30) = 0.4330; TOTAL 3 (2 ln cos 30)^2 = 24.83 %, Illum twice
  // that over 1 - cos 60 = 99.31 %, Spillover (1 - cos 60) / 2 = 25 %.
  EXPECT_EQ(lines[5 + 40],
            "  60    0.433   0.00 dB    24.83%   99.31%     25.00%    100.00%"
            "    24.83%");
  // 2 (2 ln cos 45)^2 / 2 = 48.045 %: the strip sums fall just below it.
  EXPECT_EQ(lines[5 + 70].substr(0, 30), "  90    0.250   0.00 dB    48.");
  // Characters 30 and 31, the decimals of TOTAL, are left out: 48.045 lies on the border between
  // two printed values, so a tiny change in the strip sums could alter them.
  EXPECT_EQ(lines[5 + 70].substr(32, 32), "%   96.09%     50.00%    100.00%");
}

struct isotropic_case {
  int half_angle;
  double feed;
  int blocked;  // strips the feed shadows, from atan2(feed, 2 D f/D)
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of the struct; a
// failing case is then shown by its angle and feed.
void PrintTo(const isotropic_case& c, std::ostream* os) {
  *os << c.half_angle << " degrees, feed " << c.feed;
}

class IsotropicFeed : public ::testing::TestWithParam<isotropic_case> {};

TEST_P(IsotropicFeed, MatchesTheClosedForms) {
  const isotropic_case& c = GetParam();
  analysis_record record;
  make_isotropic(record, 10, c.feed);
  table_of(record);
  const int k = c.half_angle;
  const double theta = k * DEG;
  const double t = std::tan(theta / 2);
  const double fd = 1 / (4 * t);
  // Confirms the table of cases itself. At 60 degrees f/D is 0.433, so atan(1 / 8.66) = 6.59 is
  // cut to 6 strips; at 90 degrees atan(1 / 5) = 11.3 is cut to 11.
  EXPECT_EQ(static_cast<int>(std::atan2(c.feed, 20 * fd) * DEG_PER_RAD),
            c.blocked);
  const double sum_a = tan_half_integral(0, theta);
  // The shadow removes the innermost strips, so the open sum starts at the blocked angle, while
  // sum_a covers the whole dish.
  const double sum_open = tan_half_integral(c.blocked * DEG, theta);
  const double c2 = 2 / (t * t);
  EXPECT_NEAR(record.fd_ratio[k], fd, 1e-9);
  // Illumination compares the squared field sum with the power that falls on the dish, whose
  // integral is 1 - cos(theta). It uses sum_a, as the shadow does not enter it.
  EXPECT_NEAR(record.eff_illum[k], c2 * sum_a * sum_a / (1 - std::cos(theta)),
              1e-4);
  EXPECT_NEAR(record.eff_spill[k], (1 - std::cos(theta)) / 2, 1e-6);
  // The last division by 2 is the power over the full sphere, the integral of sin from 0 to 180
  // degrees. For 60 degrees and feed 1 this is 6 x 0.28494^2 / 2 = 0.2436.
  EXPECT_NEAR(record.eff_no_phase[k], c2 * sum_open * sum_open / 2, 1e-4);
  // Blockage acts on the field sum, so it enters squared: (0.28494 / 0.28768)^2 = 0.981 for the
  // same case.
  EXPECT_NEAR(record.eff_block[k], sum_open * sum_open / (sum_a * sum_a),
              1e-4);
  EXPECT_NEAR(record.eff_with_phase[k], record.eff_no_phase[k], 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsotropicFeed,
                         ::testing::Values(isotropic_case{60, 0, 0},
                                           isotropic_case{90, 0, 0},
                                           isotropic_case{60, 1, 6},
                                           isotropic_case{90, 1, 11}));

TEST(EfficiencyTable, FullyBlockedHalfAnglesAreZero) {
  analysis_record record;
  // atan2(100, 20 f/D) lies above k up to 80 degrees (beta is 86.6 there).
  make_isotropic(record, 10, 100);
  table_of(record);
  for (int k = 20; k <= 80; ++k) {
    EXPECT_EQ(record.eff_no_phase[k], 0) << k;
    EXPECT_EQ(record.eff_block[k], 0) << k;
    EXPECT_EQ(record.eff_with_phase[k], 0) << k;
    // Illumination leaves out the shadow, so it keeps its usual value even where no strip is open.
    EXPECT_GT(record.eff_illum[k], 0.9) << k;
  }
}

// The table carries each row's sums on from the row before; every row must
// still be the row worked out on its own at that half-angle, to the bit,
// also where the blocked strips change from row to row.
TEST(EfficiencyTable, EachRowIsTheRowWorkedOutAtItsHalfAngle) {
  grid mean, inphase;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i * DEG);
    // The 1e-3 floor keeps the amplitude above zero at every rim; without it the 90 degree row
    // would take the logarithm of almost nothing.
    mean[i] = i <= 90 ? c * c + 1e-3 : 1e-3;
    // The cosine turns negative from 79 degrees on (0.02 x 79 = 1.58, just over pi/2), so the last
    // rows also carry sums that shrink from one row to the next.
    inphase[i] = mean[i] * std::cos(0.02 * i);
  }
  const strip_table strips = compute_strips(mean, inphase);
  // The feeds run from no shadow at all to one that hides the smaller half-angles completely, so
  // rows with no open strip are compared too.
  for (double feed : {0.0, 1.5, 4.0, 12.0, 100.0}) {
    const result<efficiency_table> computed = ::compute_efficiency_table(mean, inphase, 20, feed);
    ASSERT_TRUE(computed.ok());
    const efficiency_table& table = *computed;
    for (int k = FIRST_HALF_ANGLE; k <= LAST_HALF_ANGLE; ++k) {
      const result<efficiency_row> at = efficiency_at(strips, mean, inphase, 20, feed, k);
      ASSERT_TRUE(at.ok());
      const efficiency_row& row = *at;
      EXPECT_EQ(table.fd_ratio[k], row.fd_ratio) << feed << " " << k;
      EXPECT_EQ(table.edge_db[k], row.edge_db) << feed << " " << k;
      EXPECT_EQ(table.no_phase[k], row.no_phase) << feed << " " << k;
      EXPECT_EQ(table.illum[k], row.illum) << feed << " " << k;
      EXPECT_EQ(table.spill[k], row.spill) << feed << " " << k;
      EXPECT_EQ(table.block[k], row.block) << feed << " " << k;
      EXPECT_EQ(table.with_phase[k], row.with_phase) << feed << " " << k;
    }
  }
}

TEST(EfficiencyTable, WithoutBlockageTotalIsIlluminationTimesSpillover) {
  analysis_record record;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i * DEG);
    record.e_power[i] = i <= 90 ? std::pow(c, 4) + 1e-5 : 1e-5;
    record.h_power[i] = i <= 90 ? c * c + 1e-5 : 1e-5;
    // The planes get phase slopes of opposite sign, which no single shift can cancel. A phase
    // error therefore remains and the strict comparison of the phase column below can hold.
    record.e_phase[i] = 0.01 * i * DEG;
    record.h_phase[i] = -0.02 * i * DEG;
  }
  record.dish_diameter = 25;
  record.feed_diameter = 0;
  record.apply_phase_center_shift(0.1);
  record.combine_planes();
  table_of(record);
  for (int k = 20; k <= 90; ++k) {
    // Total power times the two spillover and illumination integrals cancels to the total only
    // when the open sum equals the whole sum, hence the feed diameter of 0.
    EXPECT_NEAR(record.eff_no_phase[k],
                record.eff_illum[k] * record.eff_spill[k], 1e-12)
        << k;
    EXPECT_NEAR(record.eff_block[k], 1, 1e-12) << k;
    EXPECT_LT(record.eff_with_phase[k], record.eff_no_phase[k]) << k;
  }
  // Rows start at 20 degrees, so in a record that has run no sweep the entries below stay at 0.
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(record.fd_ratio[k], 0);
    EXPECT_EQ(record.eff_no_phase[k], 0);
    EXPECT_EQ(record.eff_illum[k], 0);
    EXPECT_EQ(record.eff_spill[k], 0);
    EXPECT_EQ(record.eff_block[k], 0);
    EXPECT_EQ(record.eff_with_phase[k], 0);
  }
}

TEST(EfficiencyTable, ClearsTheSweepFdRatioAndKeepsSweepEntries) {
  analysis_record record;
  make_isotropic(record, 10, 0);
  // A sweep step keeps its f/D in fd_ratio[0] and its efficiency at its step number in
  // eff_with_phase, the array the table indexes by half-angle. Step 100 lies outside the table's
  // 20 to 90 and so survives it; a step numbered 20 to 90 would be overwritten.
  must(record.compute_shift_efficiency(60, 100, 1));
  EXPECT_GT(record.fd_ratio[0], 0);
  const double step100 = record.eff_with_phase[100];
  table_of(record);
  EXPECT_EQ(record.fd_ratio[0], 0);
  EXPECT_EQ(record.eff_with_phase[100], step100);
}

TEST(EfficiencyTable, ZeroAmplitudeAtTheEdgeIsAnIllegalLog) {
  analysis_record record;
  make_isotropic(record, 10, 0);
  // Set after the planes are combined, since combining them again would replace it.
  record.mean_amplitude[45] = 0;
  // The statement runs in a child process, so its exit does not stop the other tests. The pattern
  // is matched against stderr, which is why stdout can be silenced.
  EXPECT_EXIT(
      {
        quiet_stdout();
        end_on(record.compute_efficiency_table());
      },
      ExitedWithCode(1), "^ illegal log\\(\\)$");
}

TEST(EfficiencyTable, ResultsThatAreNotFiniteEndTheRun) {
  analysis_record record;
  make_isotropic(record, 10, 0);
  // The two planes add up to 2e308, above the largest double of about 1.8e308.
  for (double& power : record.e_power) power = 1e308;
  for (double& power : record.h_power) power = 1e308;
  record.combine_planes();  // the mean overflows to infinity
  EXPECT_EXIT(
      {
        quiet_stdout();
        end_on(record.compute_efficiency_table());
      },
      ExitedWithCode(1), "efficiency at 20 degrees is not a finite number");
}

TEST(PhaseCenter, EdgeIndexIsTheLastAngleAboveTenDbDown) {
  analysis_record record;
  // The power at 3 degrees is exactly -10 dB, which does not count as above the level, so the edge
  // is 2 and not 3.
  const double powers[] = {1.0, 0.5, 0.2, 0.1, 0.05};
  for (int i = 0; i < 5; ++i) record.e_power[i] = record.h_power[i] = powers[i];
  console_capture console;
  record.estimate_phase_center();
  const std::vector<std::string> lines = split_lines(console.out());
  EXPECT_EQ(lines[0], "E-plane 10 dB edge taper is at 2 degrees half-angle");
  EXPECT_EQ(lines[1], "H-plane 10 dB edge taper is at 2 degrees half-angle");
}

// The phase at boresight is the reference: a feed whose phases all carry an
// offset there (different in each plane) has the same estimate.
class PhaseCenterOfKnownOffset : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(PhaseCenterOfKnownOffset, GivesThatOffset) {
  analysis_record record;
  // Opposite signs show that each plane is estimated by itself and that the record keeps their
  // mean, here -0.125.
  const double d_e = 0.35, d_h = -0.6;
  const double e0 = GetParam().first, h0 = GetParam().second;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i * DEG);
    // cos^2 stays above 0.1 up to 71.6 degrees and cos^1.5 up to 77.6, which gives the
    // whole-degree edges 71 and 77 in the expected text.
    record.e_power[i] = i <= 90 ? c * c : 0;
    record.h_power[i] = i <= 90 ? std::pow(c, 1.5) : 0;
    record.e_phase[i] = e0 + 2 * PI_APPROX * d_e * (1 - c);
    record.h_phase[i] = h0 + 2 * PI_APPROX * d_h * (1 - c);
  }
  console_capture console;
  record.estimate_phase_center();
  EXPECT_EQ(console.out(),
            "E-plane 10 dB edge taper is at 71 degrees half-angle\n"
            "H-plane 10 dB edge taper is at 77 degrees half-angle\n"
            " E-plane estimated phase center is 0.350 wavelengths toward dish\n"
            " H-plane estimated phase center is -0.600 wavelengths toward dish\n"
            " Negative phase center is inside feed aperture.\n");
  EXPECT_NEAR(record.phase_center, (d_e + d_h) / 2, 1e-12);

  // At its own phase centre a plane has no phase error, measured from the
  // E-plane's boresight phase.
  for (int i = 0; i < GRID_SIZE; ++i) record.h_phase[i] = record.e_phase[i];
  record.apply_phase_center_shift(d_e);
  // Phase errors are worked out only up to 100 degrees, so the check stops there.
  for (int i = 0; i <= 100; ++i) {
    EXPECT_NEAR(record.e_phase_error[i], 0, 1e-12) << i;
    EXPECT_NEAR(record.h_phase_error[i], 0, 1e-12) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(BoresightPhases, PhaseCenterOfKnownOffset,
                         ::testing::Values(std::make_pair(0.0, 0.0),
                                           std::make_pair(1.2, -0.7)));

struct no_estimate_case {
  const char* name;
  double boresight;  // power at 0 degrees; 0.05 beyond
  int edge;
  std::string reason;
};

void PrintTo(const no_estimate_case& c, std::ostream* os) { *os << c.name; }

class NoEstimate : public ::testing::TestWithParam<no_estimate_case> {};

TEST_P(NoEstimate, TakesZeroAndSaysSo) {
  analysis_record record;
  for (int i = 0; i < GRID_SIZE; ++i) {
    // Both cases print edge 0: with boresight 1 the run above -10 dB holds only that point, with
    // 0.1 it holds none. Only the reason tells them apart.
    record.e_power[i] = i == 0 ? GetParam().boresight : 0.05;
    // A rising phase that would yield an estimate other than 0 if it were used, so the printed
    // 0.000 shows that it is not.
    record.e_phase[i] = 0.1 * i;
    // The level never drops, so the H-plane's edge is the end of the grid, 180 degrees, and its
    // flat phase gives a true estimate of 0.
    record.h_power[i] = 1;
    record.h_phase[i] = 0;
  }
  console_capture console;
  record.estimate_phase_center();
  const std::string edge = std::to_string(GetParam().edge);
  // The closing line about negative values is part of the output even when both estimates are 0.
  EXPECT_EQ(console.out(),
            "E-plane 10 dB edge taper is at " + edge +
                " degrees half-angle\n"
                "H-plane 10 dB edge taper is at 180 degrees half-angle\n"
                " E-plane estimated phase center is 0.000 wavelengths toward "
                "dish\n"
                " E-plane power " + GetParam().reason +
                ": no estimate, 0 is used.\n"
                " H-plane estimated phase center is 0.000 wavelengths toward "
                "dish\n"
                " Negative phase center is inside feed aperture.\n");
  EXPECT_EQ(record.phase_center, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoEstimate,
                         ::testing::Values(
                             // Only boresight above the -10 dB level.
                             no_estimate_case{"EdgeAtZero", 1, 0,
                                              "falls to -10 dB within 1 "
                                              "degree of boresight"},
                             // Not even boresight: no leading run at all.
                             no_estimate_case{"BoresightAtTenDb", 0.1, 0,
                                              "is not above -10 dB even at "
                                              "boresight"}),
                         [](const auto& info) { return info.param.name; });

TEST(PhaseShift, HPlaneIsReferredToTheEPlaneBoresight) {
  analysis_record record;
  for (int i = 0; i < GRID_SIZE; ++i) {
    record.e_phase[i] = 0.3 + 0.001 * i;
    record.h_phase[i] = 1.0 + 0.002 * i;
  }
  record.e_phase_error[150] = record.h_phase_error[150] = 0;
  record.apply_phase_center_shift(0);
  EXPECT_EQ(record.e_phase_error[0], 0);
  // Both planes subtract the E-plane's 0.3, so H keeps 1.0 - 0.3 = 0.7 at boresight; subtracting
  // its own phase would hide the offset between the planes.
  EXPECT_NEAR(record.h_phase_error[0], 0.7, 1e-15);
  EXPECT_NEAR(record.e_phase_error[100], 0.1, 1e-15);
  EXPECT_NEAR(record.h_phase_error[100], 0.9, 1e-15);
  EXPECT_EQ(record.e_phase_error[101], 0);  // never written beyond 100

  record.apply_phase_center_shift(0.5);  // path 2 pi 0.5 (1 - cos 60) = pi/2
  // A positive shift subtracts its path phase: 0.001 x 60 = 0.06 from the slope, less pi/2.
  EXPECT_NEAR(record.e_phase_error[60], 0.06 - PI_APPROX / 2, 1e-6);
}

TEST(CombinePlanes, InPhaseAmplitudeFollowsThePhaseErrors) {
  analysis_record record;
  for (int i = 0; i < GRID_SIZE; ++i) {
    record.e_power[i] = 0.5;
    record.h_power[i] = 0.3;
  }
  record.e_phase_error[10] = record.h_phase_error[10] = PI_APPROX;
  record.e_phase_error[20] = PI_APPROX / 2;
  record.h_phase_error[20] = 0;
  record.combine_planes();
  EXPECT_DOUBLE_EQ(record.mean_amplitude[0], std::sqrt(0.4));
  EXPECT_DOUBLE_EQ(record.inphase_amplitude[0], std::sqrt(0.4));
  // The in-phase amplitude is a signed root. With both planes half a turn off, the mean of 0.5 and
  // 0.3 times cos(pi) is -0.4, and the sign is kept outside the root.
  EXPECT_NEAR(record.inphase_amplitude[10], -std::sqrt(0.4), 1e-12);
  // E is a quarter turn off and adds nothing, which leaves 0.3 / 2 = 0.15 under the root.
  EXPECT_NEAR(record.inphase_amplitude[20], std::sqrt(0.15), 1e-7);
  EXPECT_DOUBLE_EQ(record.inphase_amplitude[150], record.mean_amplitude[150]);
}

TEST(ShiftEfficiency, IsotropicStepMatchesTheUnblockedTotal) {
  analysis_record record;
  make_isotropic(record, 10, 1);
  table_of(record);
  const double phase_column = record.eff_with_phase[60];
  // The shift passed here is only recorded: the amplitudes are taken as already combined, so the
  // result shows no loss from a shift of -0.5. A caller must apply the shift and combine the
  // planes first.
  must(record.compute_shift_efficiency(60, 7, -0.5));
  // The step ignores the feed's shadow, hence 3 x 0.28768^2 = 0.24828, though the feed diameter is
  // 1.
  EXPECT_NEAR(record.eff_with_phase[7], 0.248283, 1e-4);
  EXPECT_LT(phase_column, 0.245);  // the table removed the blocked strips
  EXPECT_EQ(record.sweep_shift[7], -0.5);
  EXPECT_NEAR(record.fd_ratio[0], 1 / (4 * std::tan(30 * DEG)), 1e-9);
  EXPECT_EQ(record.eff_with_phase[60], phase_column);  // table untouched
}

TEST(ShiftEfficiency, FractionalHalfAngleSumsToItsWholeDegrees) {
  analysis_record record;
  make_isotropic(record, 10, 0);
  must(record.compute_shift_efficiency(62.5, 0, 0));
  // f/D and the factor in front use the exact 31.25 degrees, while the strips stop at 62. That
  // gives about 0.258, where a sum up to 62.5 would give about 0.267.
  const double t = std::tan(31.25 * DEG);
  const double sum = tan_half_integral(0, 62 * DEG);
  EXPECT_NEAR(record.fd_ratio[0], 1 / (4 * t), 1e-12);
  EXPECT_NEAR(record.eff_with_phase[0], 2 / (t * t) * sum * sum / 2, 1e-5);
}

// A step's dish whose rim is at a zero of the amplitude ends the run as the
// table's does; the dish a degree inside it is evaluated.
TEST(ShiftEfficiency, ZeroAmplitudeAtTheEdgeIsAnIllegalLog) {
  analysis_record record;
  make_isotropic(record, 10, 0);
  record.mean_amplitude[45] = 0;
  // 44.5 is cut to a rim at 44, just inside the zero, while 45.5 below is cut to 45 and meets it.
  must(record.compute_shift_efficiency(44.5, 0, 0));
  EXPECT_GT(record.eff_with_phase[0], 0);
  EXPECT_EXIT(
      {
        quiet_stdout();
        end_on(record.compute_shift_efficiency(45.5, 1, 0));
      },
      ExitedWithCode(1), "^ illegal log\\(\\)$");
}

TEST(DisplacementSweep, StepsFromMinusMToPlusMAndPeaksAtThePhaseCentre) {
  // Both planes carry the path phase of a phase centre 0.52 wavelengths
  // toward the dish: with M = 2, step 63 shifts the feed by exactly that.
  analysis_record record;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i * DEG);
    record.e_power[i] = record.h_power[i] = i <= 90 ? c * c + 1e-4 : 1e-4;
    record.e_phase[i] = record.h_phase[i] = 2 * PI_APPROX * 0.52 * (1 - c);
  }
  must(run_displacement_sweep(record, 65, 2));
  // Step s has the shift (2 x 0.01 s - 1) M, so with M = 2 the steps are 0.04 apart and step 63
  // gives (1.26 - 1) x 2 = 0.52.
  EXPECT_EQ(record.sweep_shift[0], -2);
  EXPECT_EQ(record.sweep_shift[50], 0);
  EXPECT_EQ(record.sweep_shift[100], 2);
  for (int s = 1; s <= 100; ++s) {
    EXPECT_NEAR(record.sweep_shift[s] - record.sweep_shift[s - 1], 0.04, 1e-12);
  }
  int best = 0;
  for (int s = 0; s <= 100; ++s) {
    if (record.eff_with_phase[s] > record.eff_with_phase[best]) best = s;
  }
  // At step 63 the path phase cancels the feed's own, the in-phase amplitude equals the mean, and
  // every other step loses some of it.
  EXPECT_EQ(best, 63);
  EXPECT_NEAR(record.sweep_shift[best], 0.52, 1e-12);
  EXPECT_NEAR(record.fd_ratio[0], 1 / (4 * std::tan(32.5 * DEG)), 1e-12);
}

// The sweep works out again only what moves with the shift; every step must
// still be, to the bit, the step worked out from scratch, also for a dish
// wider than the 100 degrees the phase errors are worked out to (past them
// the errors are 0).
TEST(DisplacementSweep, EachStepIsTheStepWorkedOutFromScratch) {
  grid e_power, h_power, e_phase, h_phase;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i * DEG);
    // The constants keep both powers positive over the whole grid (at 180 degrees the E power is
    // -1 + 1.2 = 0.2), so even the rim at 150 degrees has a logarithm.
    e_power[i] = c * c * c + 1.2;
    h_power[i] = c * c + 1.1;
    // The planes differ in boresight phase and in phase centre (0.4 and 0.7), so no step has zero
    // error in both.
    e_phase[i] = 0.3 + 2 * PI_APPROX * 0.4 * (1 - c);
    h_phase[i] = 0.1 + 2 * PI_APPROX * 0.7 * (1 - c);
  }
  for (double half_angle : {65.0, 100.5, 150.0}) {
    const result<sweep_result> sweep =
        compute_displacement_sweep(e_power, h_power, e_phase, h_phase, half_angle, 3);
    ASSERT_TRUE(sweep.ok());
    for (int s = 0; s < SWEEP_SIZE; ++s) {
      // Must keep this exact form: the shift is compared bit for bit, and a rearranged formula
      // could round differently.
      const double shift = (2 * s * 0.01 - 1) * 3;
      // The whole chain is run anew for each step, from phase errors to combined planes to
      // efficiency, so nothing carried over between steps of the sweep can hide in the comparison.
      const combined_pattern alone =
          combine_planes(e_power, h_power, phase_error_for_shift(e_phase, h_phase, shift));
      const result<shift_efficiency> step =
          compute_shift_efficiency(alone.mean_amplitude, alone.inphase_amplitude, half_angle);
      ASSERT_TRUE(step.ok());
      EXPECT_EQ(sweep->shift[s], shift) << half_angle << " " << s;
      EXPECT_EQ(sweep->efficiency[s], step->efficiency) << half_angle << " " << s;
      EXPECT_EQ(sweep->fd_ratio, step->fd_ratio) << half_angle;
    }
  }
}

}  // namespace
