// The co-polar cuts of a feed from NEC-2 pattern rows, on small hand-made
// fragments of the RADIATION PATTERNS table.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <tuple>
#include <string>
#include <vector>

#include "nec/feed_cuts.h"
#include "nec/feed_match.h"
#include "nec_fragments.h"

namespace {

using namespace nec_fragments;

feed_cuts cuts_of(const std::string& text, const cut_options& options = {}) {
  std::vector<nec_frequency> f;
  nec_error error;
  EXPECT_TRUE(read(text, f, error)) << error.what;
  feed_cuts cuts;
  EXPECT_TRUE(take_cuts(f.at(0), options, cuts, error)) << error.what;
  return cuts;
}

TEST(FeedCuts, CoPolarFieldOfAnXPolarizedFeed) {
  const feed_cuts cuts = cuts_of(NEC_TOP + feed_tables(1296));
  EXPECT_EQ(cuts.polarization, 'x');
  EXPECT_EQ(cuts.e_plane.phi, 0);
  EXPECT_EQ(cuts.e_plane.component, "E(THETA)");
  EXPECT_EQ(cuts.h_plane.phi, 90);
  EXPECT_EQ(cuts.h_plane.component, "-E(PHI)");
  ASSERT_EQ(cuts.e_plane.angle.size(), 19u);
  // Both planes start at 0 dB and at the same phase: -E(PHI) is 180 degrees
  // off the printed E(PHI) phase.
  EXPECT_NEAR(cuts.e_plane.level_db[0], 0, 1e-9);
  EXPECT_NEAR(cuts.h_plane.level_db[0], 0, 1e-9);
  EXPECT_NEAR(cuts.e_plane.phase[0], -118.45, 1e-9);
  EXPECT_NEAR(cuts.h_plane.phase[0], -118.45, 1e-9);
  EXPECT_TRUE(cuts.warnings.empty());
  // 20 log10 |cos 60| = -6.02 dB; the null at 90 is floored with the phase
  // of the point before.
  EXPECT_NEAR(cuts.e_plane.level_db[6], 6.0206, 1e-3);
  EXPECT_EQ(cuts.e_plane.level_db[9], 60);
  EXPECT_TRUE(cuts.e_plane.floored[9]);
  EXPECT_EQ(cuts.e_plane.phase[9], cuts.e_plane.phase[8]);
  EXPECT_NEAR(angle_at_level(cuts.e_plane, 10), 70 + 10 * (10 - 20 * -std::log10(std::cos(70 * M_PI / 180))) /
                                                          (20 * -std::log10(std::cos(80 * M_PI / 180)) -
                                                           20 * -std::log10(std::cos(70 * M_PI / 180))),
              1e-3);  // the levels come from 5-digit magnitudes
}

TEST(FeedCuts, PolarizationAlongYIsFoundFromTheField) {
  // Swap the cuts: E(THETA) carries the power in phi = 90.
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  for (int t = 0; t <= 180; t += 10) {
    text += row(t, 0, 1e-12, 0, 0.9 * (0.5 + 0.5 * std::cos(t * M_PI / 360)), 10);
    text += row(t, 90, 0.9 * std::cos(t * M_PI / 360), 10, 1e-12, 0);
  }
  const feed_cuts cuts = cuts_of(text);
  EXPECT_EQ(cuts.polarization, 'y');
  EXPECT_EQ(cuts.e_plane.phi, 90);
  EXPECT_EQ(cuts.e_plane.component, "E(THETA)");
  EXPECT_EQ(cuts.h_plane.component, "E(PHI)");
  EXPECT_NEAR(cuts.h_plane.phase[0], cuts.e_plane.phase[0], 1e-9);
  // Set the wrong way, the planes disagree on the axis: a warning.
  cut_options x;
  x.polarization = feed_polarization::x;
  EXPECT_FALSE(cuts_of(text, x).warnings.empty());
}

TEST(FeedCuts, MissingOrShortCutsAreRefused) {
  struct refused {
    std::string text;
    const char* piece;
  };
  std::string no_h = NEC_TOP + frequency_block(1296) + HEADING;
  for (int t = 0; t <= 180; t += 10) no_h += row(t, 0, 1, 0, 0, 0);
  std::string silent = NEC_TOP + frequency_block(1296) + HEADING;
  for (int t = 0; t <= 180; t += 10) silent += row(t, 0, 0, 0, 0, 0, "") + row(t, 90, 0, 0, 0, 0, "");
  const refused cases[] = {
      {no_h, "there is no cut at phi = 90 at 1296 MHz"},
      {silent, "the co-polar field is zero in both cuts at 1296 MHz"},
      {NEC_TOP + feed_tables(1296, 10, 80), "runs from 0 to 80 degrees"},
  };
  for (const refused& c : cases) {
    std::vector<nec_frequency> f;
    nec_error error;
    ASSERT_TRUE(read(c.text, f, error));
    feed_cuts cuts;
    EXPECT_FALSE(take_cuts(f[0], {}, cuts, error));
    EXPECT_NE(error.what.find(c.piece), std::string::npos) << error.what;
    EXPECT_GT(error.line, 0);
  }
}

TEST(FeedCuts, ALongCutIsThinnedToWholeDegrees) {
  const feed_cuts cuts = cuts_of(NEC_TOP + feed_tables(1296, 1, 180));
  EXPECT_EQ(cuts.e_plane.angle.size(), 181u);
  std::string fine = NEC_TOP + frequency_block(1296) + HEADING;
  for (int i = 0; i <= 720; ++i) fine += row(i * 0.25, 0, 1 - i / 1000.0, 0, 0, 0);
  for (int i = 0; i <= 720; ++i) fine += row(i * 0.25, 90, 0, 0, 1 - i / 1000.0, 180);
  const feed_cuts thinned = cuts_of(fine);
  ASSERT_EQ(thinned.e_plane.angle.size(), 181u);
  for (int i = 0; i <= 180; ++i) EXPECT_EQ(thinned.e_plane.angle[i], i);
  EXPECT_NEAR(thinned.e_plane.level_db[90], -20 * std::log10(1 - 360 / 1000.0), 1e-4);
}

// Without whole degrees to keep, a long cut keeps every k-th point, the
// first and the last among them, and no more than 181: also a cut just one
// point too long for all to be kept, which must lose about half of them.
TEST(FeedCuts, ALongCutWithoutWholeDegreesIsThinnedEvenly) {
  const struct {
    int n;           ///< points at i * apart below 180, i = 0..n-1; then 180
    double apart;    ///< degrees
    size_t fewest;   ///< every k-th of the n + 1 points, k the least that keeps 181 at most
  } cases[] = {{600, 0.3, 150}, {182, 0.99, 92}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    std::string text = NEC_TOP + frequency_block(1296) + HEADING;
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i <= c.n; ++i) {
        const double t = i < c.n ? i * c.apart : 180;
        text += pass == 0 ? row(t, 0, 1 - t / 400, 0, 0, 0) : row(t, 90, 0, 0, 1 - t / 400, 180);
      }
    }
    const feed_cuts cuts = cuts_of(text);
    const std::vector<double>& angle = cuts.e_plane.angle;
    ASSERT_LE(angle.size(), 181u);
    EXPECT_GE(angle.size(), c.fewest);
    EXPECT_EQ(angle.front(), 0);
    EXPECT_EQ(angle.back(), 180);
    for (size_t i = 1; i + 1 < angle.size(); ++i) {
      EXPECT_NEAR(angle[i] - angle[i - 1], angle[1] - angle[0], 1e-9) << i;
    }
  }
}

TEST(FeedCuts, AFeedLookingAlongMinusZ) {
  // The feed of feed_tables mirrored in the plane z = 0: the boresight at
  // theta = 180, where the mirror turns E(THETA) round (its unit vector
  // changes sign) and leaves E(PHI).
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  for (int t = 0; t <= 180; t += 10) {
    const double b = 180 - t;
    text += row(t, 0, 0.9 * std::fabs(std::cos(b * M_PI / 180)) + 1e-9, 180 - 118.45 + 0.3 * b, 0, 0);
  }
  for (int t = 0; t <= 180; t += 10) {
    const double b = 180 - t;
    text += row(t, 90, 0, 0, 0.9 * (0.5 + 0.5 * std::cos(b * M_PI / 360)), 61.55 + 0.2 * b);
  }
  cut_options minus_z;
  minus_z.looks_along_minus_z = true;
  const feed_cuts cuts = cuts_of(text, minus_z);
  EXPECT_EQ(cuts.e_plane.angle.front(), 0);
  EXPECT_EQ(cuts.e_plane.angle.back(), 180);
  EXPECT_NEAR(cuts.e_plane.level_db[6], 6.0206, 1e-3);
  EXPECT_NEAR(std::remainder(cuts.h_plane.phase[0] - cuts.e_plane.phase[0], 360), 0, 1e-9);
  EXPECT_TRUE(cuts.warnings.empty());
}

// Levels below the floor are written at it, marked, with the phase of the
// point before; levels above it as they are.
TEST(FeedCuts, LowLevelsAreFlooredAndMarked) {
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  const double down[] = {0, 20, 50, 100, 30, 60.5, 10};  // dB below the maximum
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i <= 18; ++i) {
      const double db = down[i % 7];
      const double m = std::pow(10, -db / 20);
      text += pass == 0 ? row(i * 10, 0, m, 5 * i, 0, 0) : row(i * 10, 90, 0, 0, m, 180 + 5 * i);
    }
  }
  struct floor_case {
    double floor;
    std::vector<bool> floored;  // of the first seven points
  };
  for (const floor_case& c : {floor_case{60, {false, false, false, true, false, true, false}},
                              floor_case{120, {false, false, false, false, false, false, false}},
                              floor_case{40, {false, false, true, true, false, true, false}}}) {
    SCOPED_TRACE(c.floor);
    cut_options options;
    options.floor_db = c.floor;
    const feed_cut cut = cuts_of(text, options).e_plane;
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(cut.floored[i], c.floored[i]) << i;
      EXPECT_NEAR(cut.level_db[i], c.floored[i] ? c.floor : down[i], 1e-3) << i;
      EXPECT_NEAR(cut.phase[i], c.floored[i] ? cut.phase[i - 1] : 5 * i, 1e-6) << i;
    }
  }
}

// A table that runs past 0 or 180 degrees (NEC-2 prints whatever the RP
// card asks for): the rows outside are left out of the cuts, which hold
// 0..180 as they would without them.
TEST(FeedCuts, RowsOutsideZeroTo180AreLeftOut) {
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  for (int phi : {0, 90}) {
    for (int t = -30; t <= 210; t += 10) {
      // Outside 0..180 a field five times the beam's, which would set the
      // 0 dB level if it were taken.
      const double m = t < 0 || t > 180 ? 5 : 0.5 + 0.5 * std::cos(t * M_PI / 360);
      text += phi == 0 ? row(t, 0, m, 10, 0, 0) : row(t, 90, 0, 0, m, 190);
    }
  }
  const feed_cuts cuts = cuts_of(text);
  for (const feed_cut* cut : {&cuts.e_plane, &cuts.h_plane}) {
    ASSERT_EQ(cut->angle.size(), 19u);
    EXPECT_EQ(cut->angle.front(), 0);
    EXPECT_EQ(cut->angle.back(), 180);
    EXPECT_NEAR(cut->level_db.front(), 0, 1e-9);
    // At 90 degrees the field is 0.5 + 0.5 cos 45 of the axis's 1.
    EXPECT_NEAR(cut->level_db[9], -20 * std::log10(0.5 + 0.5 * std::cos(M_PI / 4)), 1e-3);
  }
}

// Rows of the same angle: the first met is kept, with its line, however
// many come after it.
TEST(FeedCuts, OfRowsAtTheSameAngleTheFirstIsKept) {
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  for (int t = 0; t <= 180; t += 10) {
    text += row(t, 0, 1, 0, 0, 0);
    if (t == 40) text += row(40, 0, 0.1, 0, 0, 0) + row(40, 0, 0.01, 0, 0, 0);
  }
  for (int t = 0; t <= 180; t += 10) text += row(t, 90, 0, 0, 1, 180);
  const feed_cut cut = cuts_of(text).e_plane;
  ASSERT_EQ(cut.angle.size(), 19u);
  EXPECT_EQ(cut.angle[4], 40);
  EXPECT_NEAR(cut.level_db[4], 0, 1e-9);
  // The heading's lines, then one row a line: 0..40 degrees on lines 12..16.
  EXPECT_EQ(cut.line[4], cut.line[3] + 1);
  EXPECT_EQ(cut.line[5], cut.line[4] + 3);
}

// Planes that do not agree on the axis: the warning gives the difference
// in dB and degrees.
TEST(FeedCuts, TheAxisWarningGivesTheDifference) {
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  for (int t = 0; t <= 180; t += 10) text += row(t, 0, 1, 30, 0, 0);
  for (int t = 0; t <= 180; t += 10) text += row(t, 90, 0, 0, 0.5, 180);  // -E(PHI): phase 0
  const feed_cuts cuts = cuts_of(text);
  ASSERT_EQ(cuts.warnings.size(), 1u);
  EXPECT_NE(cuts.warnings[0].find("at 1296 MHz the two planes differ on the axis (6.02 dB and 30.0 degrees)"),
            std::string::npos)
      << cuts.warnings[0];
}

}  // namespace

namespace {

// A feed of the BOR1 form modelled looking along -z, with its 45-degree
// cut: the cut is turned as the E- and H-planes are (the angle off the
// boresight 180 - theta, E(THETA) turned round by the mirror), so that the
// check finds it of the BOR1 form, its points from the boresight out.
TEST(FeedCuts, TheFortyFiveDegreeCutOfAFeedLookingAlongMinusZ) {
  auto e_plane = [](double b) { return b <= 90 ? std::pow(std::cos(b * M_PI / 180), 1.5) + 1e-4 : 1e-4; };
  auto h_plane = [](double b) { return b <= 90 ? std::pow(std::cos(b * M_PI / 180), 0.8) + 1e-4 : 1e-4; };
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  for (const double phi : {0.0, 45.0, 90.0}) {
    const double c = std::cos(phi * M_PI / 180), s = std::sin(phi * M_PI / 180);
    for (int t = 0; t <= 180; t += 2) {
      const double b = 180 - t, phase = 20 + 0.3 * b;
      // The feed's own E(THETA) E_E cos phi, E(PHI) -E_H sin phi; the mirror
      // turns E(THETA) round: both at the phase + 180.
      text += row(t, phi, e_plane(b) * c + (phi == 90 ? 1e-12 : 0), phase + 180,
                  h_plane(b) * s, phase + 180);
    }
  }
  cut_options minus_z;
  minus_z.looks_along_minus_z = true;
  const feed_cuts cuts = cuts_of(text, minus_z);
  ASSERT_FALSE(cuts.plane_45.empty());
  EXPECT_EQ(cuts.plane_45.front().angle, 0);
  const bor1_check_result check = check_bor1(cuts.plane_45, 70);
  ASSERT_TRUE(check.checked);
  EXPECT_LT(check.check.field_difference_db, 0.01);
  EXPECT_TRUE(check.check.holds(0.1));
  EXPECT_NEAR(check.check.nec_cross_db, check.check.bor1_cross_db, 0.01);
}

// The check compares the field only where NEC-2's is within 30 dB of its
// peak and only out to the dish's half-angle: a difference in a deep null
// or past the rim does not count; one inside both does.
TEST(Bor1Check, LooksOnlyAtTheFieldInsideTheRimAndWithin30Db) {
  auto plane_of = [](double null_level, double null_angle) {
    std::vector<plane45_point> plane;
    for (int t = 0; t <= 120; t += 2) {
      const double c = std::cos(t * M_PI / 180);
      std::complex<double> e = std::max(c, 0.0) * std::max(c, 0.0) + 1e-3, h = std::max(c, 0.0) + 1e-3;
      if (t == null_angle) e = h = null_level;
      plane.push_back({static_cast<double>(t), (e + h) / 2.0, (e - h) / 2.0, (e + h) / 2.0,
                       (e - h) / 2.0});
    }
    return plane;
  };
  for (const auto& [level, angle, counted] :
       {std::make_tuple(0.005, 40.0, false),  // 46 dB down
        std::make_tuple(0.3, 40.0, true),     // 10 dB down
        std::make_tuple(0.3, 80.0, false)}) {  // past the rim of 60 degrees
    std::vector<plane45_point> plane = plane_of(level, angle);
    for (plane45_point& p : plane) {
      if (p.angle == angle) p.nec_cross += 0.5 * level;  // NEC-2 differs from BOR1 there
    }
    const bor1_check_result r = check_bor1(plane, 60);
    ASSERT_TRUE(r.checked);
    if (counted) {
      EXPECT_GT(r.check.field_difference_db, 1) << level << " at " << angle;
    } else {
      EXPECT_LT(r.check.field_difference_db, 1e-9) << level << " at " << angle;
    }
  }
}

}  // namespace
