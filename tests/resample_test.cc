#include <gtest/gtest.h>

#include "run/analysis_record.h"
#include "test_support.h"

namespace {

using ::testing::ExitedWithCode;

/// A record whose raw tables hold the straight line from (0, p0) to
/// (180, p180), as the E-plane file (files_read 1).
void set_line(analysis_record& record, double p0, double p180) {
  record.files_read = 1;
  record.point_count = 2;
  record.raw_angle[0] = 0;
  record.raw_angle[1] = 180;
  record.raw_power[0] = p0;
  record.raw_power[1] = p180;
}

TEST(ResamplePower, PassesThroughTheFilePointsAtWholeDegrees) {
  temp_dir dir;
  analysis_record record;
  const std::string path =
      dir.write("e.txt", "0 0 0\n7 1 5\n20.5 3 9\n33 6 20\n90 12 40\n180 20 60\n");
  {
    console_capture console;
    must(record.read_pattern_file(path));
  }
  must(record.resample_power());
  must(record.resample_phase());
  for (int j : {0, 1, 3, 5}) {
    const int angle = static_cast<int>(record.raw_angle[j]);
    EXPECT_DOUBLE_EQ(record.e_power[angle], record.raw_power[j]) << angle;
    EXPECT_DOUBLE_EQ(record.e_phase[angle], record.raw_phase[j]) << angle;
  }
  for (int i = 0; i <= 180; ++i) EXPECT_EQ(record.h_power[i], 0.0);
}

TEST(ResamplePower, SecondFileGoesToTheHPlaneTables) {
  analysis_record record;
  set_line(record, 1, 0.5);
  record.files_read = 2;
  record.raw_phase[0] = 0;
  record.raw_phase[1] = 1.8;
  must(record.resample_power());
  must(record.resample_phase());
  EXPECT_DOUBLE_EQ(record.h_power[90], 0.75);
  EXPECT_NEAR(record.h_phase[90], 0.9, 1e-15);
  EXPECT_EQ(record.e_power[90], 0.0);
  EXPECT_EQ(record.e_phase[90], 0.0);
}

// Two points at one angle (only raw tables set by hand can hold them): every
// angle that brackets them is reported, and the run goes on.
TEST(ResamplePower, TwoPointsAtOneAngleAreReportedPerEvaluation) {
  analysis_record record;
  set_line(record, 1, 0.5);
  record.point_count = 3;
  record.raw_angle[1] = 180;
  record.raw_angle[2] = 180;
  record.raw_power[2] = 0.5;
  console_capture console;
  must(record.resample_power());
  EXPECT_EQ(console.err(), "Bad xa input to routine splint\n");  // only 180 brackets [1, 2]
  EXPECT_EQ(record.e_power[180], 0.5);
}

TEST(ResamplePower, SmallNegativeBecomesOneMillionthAndZeroStaysZero) {
  analysis_record record;
  set_line(record, 1, -0.05);  // crosses zero at 171.4 degrees
  must(record.resample_power());
  EXPECT_GT(record.e_power[171], 0);
  for (int i = 172; i <= 180; ++i) EXPECT_EQ(record.e_power[i], 1e-6) << i;

  set_line(record, 1, 0);
  must(record.resample_power());
  EXPECT_EQ(record.e_power[180], 0.0);
  EXPECT_GT(record.e_power[179], 0);
}

struct bogus_case {
  double p180;
  const char* message;
};

void PrintTo(const bogus_case& c, std::ostream* os) { *os << c.p180; }

class BogusInterpolation : public ::testing::TestWithParam<bogus_case> {};

TEST_P(BogusInterpolation, EndsTheRunNamingTheFirstAngle) {
  analysis_record record;
  set_line(record, 1, GetParam().p180);
  EXPECT_EXIT(end_on(record.resample_power()), ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BogusInterpolation,
    ::testing::Values(
        // -0.1 itself is bogus.
        bogus_case{-0.1, "^ Bogus interpolation at 180degrees\n$"},
        // 1 - 1.1 i / 180 reaches -0.1 at exactly 180 as well; a steeper
        // line gets there first: 1 - 2 i / 180 <= -0.1 from 99 degrees.
        bogus_case{-1, "^ Bogus interpolation at 99degrees\n$"}));

TEST(ResamplePower, AnInfinitePowerEndsTheRun) {
  // The line through (0, 0) and (1, 1e308) passes the largest double before
  // 2 degrees.
  analysis_record record;
  record.files_read = 1;
  record.point_count = 2;
  record.raw_angle[0] = 0;
  record.raw_angle[1] = 1;
  record.raw_power[0] = 0;
  record.raw_power[1] = 1e308;
  EXPECT_EXIT(end_on(record.resample_power()), ExitedWithCode(1),
              "^ Bogus interpolation at 2degrees\n$");
}

TEST(ResamplePower, FilePointsTooCloseForTheSplineEndTheRun) {
  analysis_record record;
  record.files_read = 1;
  record.point_count = 3;
  const double angles[] = {0, 1e-310, 180};  // slopes overflow
  const double powers[] = {1, 0.5, 0.2};
  for (int j = 0; j < 3; ++j) {
    record.raw_angle[j] = angles[j];
    record.raw_power[j] = powers[j];
    record.raw_phase[j] = powers[j];
  }
  EXPECT_EXIT(end_on(record.resample_phase()), ExitedWithCode(1),
              "Bogus interpolation at [0-9]+degrees");
}

}  // namespace
