// The NEC-2 output reader and the co-polar cuts, on small hand-made
// fragments of the RADIATION PATTERNS table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "nec/feed_cuts.h"
#include "nec/nec_output.h"

namespace {

// Five lines, the blank one included. The error lines expected in the cases below count on this,
// so adding or dropping a line here shifts them.
const char* const HEADING =
    "                             ---------- RADIATION PATTERNS -----------\n"
    "\n"
    " ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----   "
    "---- E(THETA) ----    ----- E(PHI) ------\n"
    "  THETA      PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE   "
    "MAGNITUDE    PHASE    MAGNITUDE     PHASE\n"
    " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES            "
    "VOLTS/M   DEGREES     VOLTS/M   DEGREES\n";

// Gives five lines: a blank, the heading, the frequency, the wavelength and a blank. The
// wavelength stays the same whatever `mhz` is.
std::string frequency_block(double mhz) {
  char text[400];
  // Four decimals of mantissa keep five significant digits: 1346.5 is printed as 1.3465E+03 and
  // reads back exactly, while a frequency with more digits would come back rounded and fail an
  // exact comparison.
  std::snprintf(text, sizeof text,
                "\n                               --------- FREQUENCY --------\n"
                "                                FREQUENCY : %.4E MHz\n"
                "                                WAVELENGTH: 2.3133E-01 Mtr\n\n",
                mhz);
  return text;
}

/// One row as NEC-2 prints it; `sense` "" leaves the field blank.
std::string row(double theta, double phi, double eth, double eth_phase, double eph,
                double eph_phase, const char* sense = "LINEAR") {
  char text[200];
  // The logarithm of zero has no finite value, so a zero magnitude gets the printed gain -999.99
  // instead. The gains here are plain 20 log10 of the field magnitudes, without normalization.
  auto db = [](double m) { return m > 0 ? 20 * std::log10(m) : -999.99; };
  // The magnitudes keep five significant digits and the angles two decimals, which sets the
  // tolerances of the tests that compare with closed forms. A blank `sense` still fills its six
  // columns but leaves eleven words on the line instead of twelve.
  std::snprintf(text, sizeof text,
                " %7.2f %9.2f %9.2f %8.2f %8.2f %11.4f %9.2f %-6s %11.4E %9.2f %11.4E %9.2f\n",
                theta, phi, db(eth), db(eph), db(std::hypot(eth, eph)), 0.0, 0.0, sense, eth,
                eth_phase, eph, eph_phase);
  return text;
}

/// A cos-shaped x-polarized feed at `mhz`: theta 0..180 every `step` degrees
/// in the cuts phi = 0 (E(THETA)) and 90 (E(PHI), 180 degrees off, as NEC-2
/// prints it), each with its own heading, with a null at 90 in the E-plane.
std::string feed_tables(double mhz, int step = 10, double last = 180) {
  std::string text = frequency_block(mhz) + HEADING;
  // The step is a whole number of degrees, so `t` stays exact and the comparison with 90 below is
  // reliable. A `last` under 180 makes both cuts stop short.
  for (double t = 0; t <= last; t += step) {
    const double c = std::cos(t * M_PI / 180);
    // The cosine of 90 degrees computed in floating point is a tiny nonzero number, so the null is
    // written as an exact zero with a blank SENSE. Past 90 degrees the magnitude uses the absolute
    // value and the phase goes on linearly, without a jump of 180 degrees.
    text += t == 90 ? row(t, 0, 0, 0, 0, 0, "")
                    : row(t, 0, 0.9 * std::fabs(c), -118.45 + 0.3 * t, 0, 0);
  }
  text += HEADING;
  for (double t = 0; t <= last; t += step) {
    // The cross-polar E(THETA) is tiny but not zero. E(PHI) falls from 0.9 on the axis to 0.45 at
    // 180 degrees, so this cut has no null. Its phase of 61.55 on the axis is the -118.45 of the
    // other cut plus 180.
    text += row(t, 90, 1e-12, 0, 0.9 * (0.5 + 0.5 * std::cos(t * M_PI / 360)), 61.55 + 0.2 * t);
  }
  return text;
}

const char* const NEC_TOP =
    "  NUMERICAL ELECTROMAGNETICS CODE (nec2c)\n"
    "  DATA CARD No:   1 EX   0     1    11     0  1.00000E+00\n";

bool read(const std::string& text, std::vector<nec_frequency>& out, nec_error& error) {
  std::istringstream in(text);
  return read_nec_output(in, out, error);
}

TEST(NecOutput, ReadsRowsOfEveryTableWithTheirFrequency) {
  std::vector<nec_frequency> f;
  nec_error error;
  ASSERT_TRUE(read(NEC_TOP + feed_tables(1296) + feed_tables(1346.5), f, error)) << error.what;
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].mhz, 1296);
  EXPECT_EQ(f[1].mhz, 1346.5);
  // Each frequency has two cuts of 19 rows, theta 0 to 180 in steps of 10. Index 9 is therefore
  // theta = 90 in the first cut, and index 19 is theta = 0 in the second.
  ASSERT_EQ(f[0].rows.size(), 2u * 19);
  // The null row with a blank SENSE field and -999.99 gains is a row.
  const nec_row& null_row = f[0].rows[9];
  EXPECT_EQ(null_row.theta, 90);
  EXPECT_EQ(std::abs(null_row.e_theta), 0);
  const nec_row& h0 = f[0].rows[19];
  EXPECT_EQ(h0.phi, 90);
  EXPECT_NEAR(std::abs(h0.e_phi), 0.9, 1e-12);
  EXPECT_NEAR(h0.e_phi_phase, 61.55, 1e-12);
  // The phase is held twice, in degrees as printed and as the argument of the complex field; this
  // checks that the two agree.
  EXPECT_NEAR(std::arg(h0.e_phi) * 180 / M_PI, 61.55, 1e-9);
}

struct fragment_case {
  const char* name;
  std::string text;
  bool readable;
  size_t rows;         // rows of the first frequency, when readable
  // Zero stands for a failure that belongs to no single line, such as a text without a pattern
  // table.
  int error_line;      // when not
  const char* error;   // a piece of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `fragment_case`. A failing case is then shown by its name rather than as raw bytes.
void PrintTo(const fragment_case& c, std::ostream* os) { *os << c.name; }

class NecFragment : public ::testing::TestWithParam<fragment_case> {};

TEST(NecOutput, AnExponentWithoutItsLetterIsReadAsFortranWritesIt) {
  std::vector<nec_frequency> f;
  nec_error error;
  ASSERT_TRUE(read(NEC_TOP + frequency_block(144) + HEADING +
                       "    0.00      0.00   -999.99  -999.99  -999.99      0.0000      "
                       "0.00         2.3792-100     86.27  1.5000+003      0.00\n",
                   f, error))
      << error.what;
  // Compared as a ratio, because any ordinary absolute tolerance would also accept zero for a
  // value near 1e-100.
  EXPECT_NEAR(std::abs(f[0].rows[0].e_theta) / 2.3792e-100, 1, 1e-12);
  EXPECT_NEAR(std::abs(f[0].rows[0].e_phi), 1500, 1e-9);
}

TEST_P(NecFragment, IsReadOrRefusedWithItsLine) {
  std::vector<nec_frequency> f;
  nec_error error;
  const bool ok = read(GetParam().text, f, error);
  // The reader's message is printed if a fragment that should be readable is refused. The
  // assertion also stops the test before the branches below look at results of the wrong kind.
  ASSERT_EQ(ok, GetParam().readable) << error.what;
  if (ok) {
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[0].rows.size(), GetParam().rows);
  } else {
    EXPECT_EQ(error.line, GetParam().error_line);
    EXPECT_NE(error.what.find(GetParam().error), std::string::npos) << error.what;
  }
}

// The page heading starts with the digit 1, much as a row starts with a number, yet it must not
// count as a row or end the table. Rows 0, 10 and 20 all belong to the one frequency, which gives
// the three rows the case expects.
std::string with_page_break() {
  // A page break inside the table: a form feed, a page heading and the
  // column headings again.
  std::string text = NEC_TOP + frequency_block(144) + HEADING + row(0, 0, 1, 0, 0, 0) +
                     row(10, 0, 0.9, 1, 0, 0) + "\f\n1   NEC-2 page 2\n" + HEADING +
                     row(20, 0, 0.8, 2, 0, 0);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NecFragment,
    ::testing::Values(
        fragment_case{"PageBreakAndRepeatedHeadings", with_page_break(), true, 3, 0, ""},
        fragment_case{"ExponentWithoutItsLetter",
                      NEC_TOP + frequency_block(144) + HEADING +
                          "    0.00      0.00   -999.99  -999.99  -999.99      0.0000      "
                          "0.00         2.3792-100     86.27  0.0000E+00      0.00\n",
                      true, 1, 0, ""},
        fragment_case{"TablesOfTwoRpCardsAtOneFrequency",
                      NEC_TOP + frequency_block(144) + HEADING + row(0, 0, 1, 0, 0, 0) +
                          "\n\n  DATA CARD No:   4 RP   0\n" + HEADING + row(0, 90, 0, 0, 1, 0),
                      true, 2, 0, ""},
        fragment_case{"NotNecOutput", "# E-plane\n0 0 0\n90 10 0\n", false, 0, 0,
                      "not NEC-2 output"},
        fragment_case{"NoPatternTable", NEC_TOP + frequency_block(144), false, 0, 0,
                      "no RADIATION PATTERNS table"},
        fragment_case{"UnreadableNumber",
                      NEC_TOP + frequency_block(144) + HEADING + row(0, 0, 1, 0, 0, 0) +
                          "   10.00      0.00      5.20  -999.99     5.20      0.0000     "
                          "-0.00 LINEAR  9.00x1E-01   -118.45  0.0000E+00      0.00\n",
                      false, 0, 14, "all numbers"},
        fragment_case{"TableBeforeAnyFrequency", NEC_TOP + std::string(HEADING), false, 0, 3,
                      "before any FREQUENCY"}),
    [](const auto& info) { return info.param.name; });

// Uses the first frequency only. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value; if reading gave no frequency, `at` throws instead of indexing an empty
// vector.
feed_cuts cuts_of(const std::string& text, const cut_options& options = {}) {
  std::vector<nec_frequency> f;
  nec_error error;
  EXPECT_TRUE(read(text, f, error)) << error.what;
  feed_cuts cuts;
  EXPECT_TRUE(take_feed_cuts(f.at(0), options, cuts, error)) << error.what;
  return cuts;
}

TEST(FeedCuts, CoPolarFieldOfAnXPolarizedFeed) {
  const feed_cuts cuts = cuts_of(NEC_TOP + feed_tables(1296));
  EXPECT_EQ(cuts.polarization, 'x');
  EXPECT_EQ(cuts.e_plane.phi, 0);
  EXPECT_EQ(cuts.e_plane.component, "E(THETA)");
  EXPECT_EQ(cuts.h_plane.phi, 90);
  // At phi = 90 the phi unit vector points along -x, so the x component of the field there is
  // E(PHI) with its sign changed.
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
  // The expected angle is a linear interpolation in decibels between the neighbouring points: the
  // level is 9.32 dB at 70 degrees and 15.21 dB at 80, so 10 dB falls at about 71.16 degrees.
  EXPECT_NEAR(angle_at_level(cuts.e_plane, 10), 70 + 10 * (10 - 20 * -std::log10(std::cos(70 * M_PI / 180))) /
                                                          (20 * -std::log10(std::cos(80 * M_PI / 180)) -
                                                           20 * -std::log10(std::cos(70 * M_PI / 180))),
              1e-3);  // the levels come from 5-digit magnitudes
}

TEST(FeedCuts, PolarizationAlongYIsFoundFromTheField) {
  // Swap the cuts: E(THETA) carries the power in phi = 90.
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  // The two cuts alternate row by row here, so they have to be gathered by phi and not by their
  // order in the table. At phi = 0 the phi unit vector points along +y, which is why the H-plane
  // component carries no minus sign.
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
  // Forced to x, the cuts take E(THETA) at phi = 0 and -E(PHI) at phi = 90, both 1e-12 with a
  // printed phase of 0. The minus sign puts them 180 degrees apart on the axis. `cuts_of` still
  // expects success, so a doubtful choice warns but is not refused.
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
  // Every row is a valid null, so the text reads well and only taking the cuts can fail.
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
    // Reading has to succeed in all three cases; the refusal under test comes from
    // `take_feed_cuts`, and its error must still point to a line of the text.
    ASSERT_TRUE(read(c.text, f, error));
    feed_cuts cuts;
    EXPECT_FALSE(take_feed_cuts(f[0], {}, cuts, error));
    EXPECT_NE(error.what.find(c.piece), std::string::npos) << error.what;
    EXPECT_GT(error.line, 0);
  }
}

TEST(FeedCuts, ALongCutIsThinnedToWholeDegrees) {
  const feed_cuts cuts = cuts_of(NEC_TOP + feed_tables(1296, 1, 180));
  // A cut of 181 points is kept whole.
  EXPECT_EQ(cuts.e_plane.angle.size(), 181u);
  std::string fine = NEC_TOP + frequency_block(1296) + HEADING;
  // Quarter degrees give 721 points a cut, of which every fourth is a whole degree. The level
  // falls steadily, so a point taken from the wrong row would show: 90 degrees is i = 360, with
  // magnitude 0.64 and level 3.88 dB.
  for (int i = 0; i <= 720; ++i) fine += row(i * 0.25, 0, 1 - i / 1000.0, 0, 0, 0);
  for (int i = 0; i <= 720; ++i) fine += row(i * 0.25, 90, 0, 0, 1 - i / 1000.0, 180);
  const feed_cuts thinned = cuts_of(fine);
  ASSERT_EQ(thinned.e_plane.angle.size(), 181u);
  for (int i = 0; i <= 180; ++i) EXPECT_EQ(thinned.e_plane.angle[i], i);
  EXPECT_NEAR(thinned.e_plane.level_db[90], -20 * std::log10(1 - 360 / 1000.0), 1e-4);
}

// Without whole degrees to keep, a long cut keeps every k-th point, the
// first and the last among them, and no more than 181.
TEST(FeedCuts, ALongCutWithoutWholeDegreesIsThinnedEvenly) {
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  const int n = 600;  // 0.3 degrees apart, 0 to 179.7, then 180
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i <= n; ++i) {
      // The last angle is written as 180 itself, not as a product. Whole degrees turn up only at
      // every tenth point, 3 degrees apart.
      const double t = i < n ? i * 0.3 : 180;
      text += pass == 0 ? row(t, 0, 1 - t / 400, 0, 0, 0) : row(t, 90, 0, 0, 1 - t / 400, 180);
    }
  }
  const feed_cuts cuts = cuts_of(text);
  const std::vector<double>& angle = cuts.e_plane.angle;
  ASSERT_LE(angle.size(), 181u);
  // Of the 601 points every third would leave 201, over the limit, while every fourth leaves 151,
  // so the lower bound catches a cut thinned more than needed.
  EXPECT_GE(angle.size(), 150u);
  EXPECT_EQ(angle.front(), 0);
  EXPECT_EQ(angle.back(), 180);
  // The last gap is left out of the comparison, since keeping the final point may make it shorter
  // than the others.
  for (size_t i = 1; i + 1 < angle.size(); ++i) {
    EXPECT_NEAR(angle[i] - angle[i - 1], angle[1] - angle[0], 1e-9) << i;
  }
}

TEST(FeedCuts, AFeedLookingAlongMinusZ) {
  // The feed of feed_tables mirrored in the plane z = 0: the boresight at
  // theta = 180, where the mirror turns E(THETA) round (its unit vector
  // changes sign) and leaves E(PHI).
  std::string text = NEC_TOP + frequency_block(1296) + HEADING;
  for (int t = 0; t <= 180; t += 10) {
    // `b` is the angle from the boresight, so the rows are written in rising theta but falling
    // `b`.
    const double b = 180 - t;
    // On the boresight this phase is 180 - 118.45 = 61.55, the same as that of E(PHI) in the other
    // cut. The added 1e-9 keeps the null a little above zero.
    text += row(t, 0, 0.9 * std::fabs(std::cos(b * M_PI / 180)) + 1e-9, 180 - 118.45 + 0.3 * b, 0, 0);
  }
  for (int t = 0; t <= 180; t += 10) {
    const double b = 180 - t;
    text += row(t, 90, 0, 0, 0.9 * (0.5 + 0.5 * std::cos(b * M_PI / 360)), 61.55 + 0.2 * b);
  }
  cut_options minus_z;
  minus_z.looks_along_minus_z = true;
  const feed_cuts cuts = cuts_of(text, minus_z);
  // The angles are measured from the boresight and still rise from 0, so index 6 below is 60
  // degrees off it, the row at theta = 120.
  EXPECT_EQ(cuts.e_plane.angle.front(), 0);
  EXPECT_EQ(cuts.e_plane.angle.back(), 180);
  EXPECT_NEAR(cuts.e_plane.level_db[6], 6.0206, 1e-3);
  // The remainder folds the difference into -180 to 180, so phases a whole turn apart count as
  // equal.
  EXPECT_NEAR(std::remainder(cuts.h_plane.phase[0] - cuts.e_plane.phase[0], 360), 0, 1e-9);
  EXPECT_TRUE(cuts.warnings.empty());
}

}  // namespace
