// The NEC-2 output reader, on small hand-made fragments of its tables.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "nec/feed_match.h"
#include "nec/nec_output.h"
#include "nec_fragments.h"

namespace {

using namespace nec_fragments;

TEST(NecOutput, ReadsRowsOfEveryTableWithTheirFrequency) {
  std::vector<nec_frequency> f;
  nec_error error;
  ASSERT_TRUE(read(NEC_TOP + feed_tables(1296) + feed_tables(1346.5), f, error)) << error.what;
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].mhz, 1296);
  EXPECT_EQ(f[1].mhz, 1346.5);
  ASSERT_EQ(f[0].rows.size(), 2u * 19);
  // The null row with a blank SENSE field and -999.99 gains is a row.
  const nec_row& null_row = f[0].rows[9];
  EXPECT_EQ(null_row.theta, 90);
  EXPECT_EQ(std::abs(null_row.e_theta), 0);
  const nec_row& h0 = f[0].rows[19];
  EXPECT_EQ(h0.phi, 90);
  EXPECT_NEAR(std::abs(h0.e_phi), 0.9, 1e-12);
  EXPECT_NEAR(h0.e_phi_phase, 61.55, 1e-12);
  EXPECT_NEAR(std::arg(h0.e_phi) * 180 / M_PI, 61.55, 1e-9);
}

struct fragment_case {
  const char* name;
  std::string text;
  bool readable;
  size_t rows;         // rows of the first frequency, when readable
  int error_line;      // when not
  const char* error;   // a piece of the message
};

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
  EXPECT_NEAR(std::abs(f[0].rows[0].e_theta) / 2.3792e-100, 1, 1e-12);
  EXPECT_NEAR(std::abs(f[0].rows[0].e_phi), 1500, 1e-9);
}

/// A row at 10 degrees as NEC-2 prints it, with the words `gain` for its
/// vertical gain and `magnitude` for its E(THETA) magnitude.
std::string row_of_words(const std::string& gain, const std::string& magnitude) {
  return "   10.00      0.00      " + gain + "  -999.99     5.20      0.0000     -0.00 LINEAR  " +
         magnitude + "   -118.45  0.0000E+00      0.00\n";
}

/// A frequency block whose table has one good row and then `line`.
std::string after_a_row(const std::string& line) {
  return NEC_TOP + frequency_block(144) + HEADING + row(0, 0, 1, 0, 0, 0) + line;
}

// Every magnitude reads as strtod reads it, to the last bit: the short
// decimals NEC-2 prints, and the long, tiny and huge ones it does not.
TEST(NecOutput, MagnitudesReadAsStrtodReadsThem) {
  for (const char* text : {"1.4723E+00", "9.0000E-01", "0.5", "2.", ".25", "-0.00",
                           "0.0000000000000000000001", "0.00000000000000000000001",
                           "12345678901234567890", "1.2345678901234567E+00",
                           "9.999999999999999E+22", "0.9007199254740993",
                           "0.12345678901234567", "1e-5", "3.3E+0005", "0x1p-1",
                           "7.0000E-310"}) {
    SCOPED_TRACE(text);
    std::vector<nec_frequency> f;
    nec_error error;
    ASSERT_TRUE(read(after_a_row(row_of_words("-999.99", text)), f, error)) << error.what;
    EXPECT_EQ(std::abs(f[0].rows[1].e_theta), std::fabs(std::strtod(text, nullptr)));
  }
}

// The word between the tilt and the magnitudes is the SENSE, whatever it
// holds, when a row has twelve words; with eleven there is none.
TEST(NecOutput, TheSenseWordIsPassedOverWhateverItHolds) {
  for (const char* sense : {"LINEAR", "RIGHT", "7.5", "-0.00", "x"}) {
    SCOPED_TRACE(sense);
    std::vector<nec_frequency> f;
    nec_error error;
    const std::string line = "   10.00      0.00      5.20  -999.99     5.20      0.0000     "
                             "-0.00 " + std::string(sense) + "  1.2500E+00   -118.45  "
                             "2.5000E-01      30.00\n";
    ASSERT_TRUE(read(after_a_row(line), f, error)) << error.what;
    ASSERT_EQ(f[0].rows.size(), 2u);
    EXPECT_EQ(std::abs(f[0].rows[1].e_theta), 1.25);
    EXPECT_EQ(f[0].rows[1].e_theta_phase, -118.45);
    EXPECT_EQ(std::abs(f[0].rows[1].e_phi), 0.25);
    EXPECT_EQ(f[0].rows[1].e_phi_phase, 30);
  }
}

// Whatever blanks stand between a row's words (runs of spaces of any
// length, tabs, vertical tabs, form feeds, a carriage return at the end),
// the row reads as the same numbers; a NUL inside a row is no blank.
TEST(NecOutput, TheBlanksBetweenARowsWordsAreAnyBlanks) {
  const std::vector<std::string> words = {"10.00", "0.00",   "5.20",       "-999.99",
                                          "5.20",  "0.0000", "-0.00",      "LINEAR",
                                          "1.2500E+00", "-118.45", "5.0000E-01", "0.00"};
  const char* const gaps[] = {" ", "        ", "         ", "                 ", "\t", " \t ",
                              "\v", "\f", "\r \t"};
  for (const char* gap : gaps) {
    SCOPED_TRACE(::testing::PrintToString(std::string(gap)));
    std::string line = gap;
    for (const std::string& w : words) line += w + gap;
    std::vector<nec_frequency> f;
    nec_error error;
    ASSERT_TRUE(read(after_a_row(line + "\n"), f, error)) << error.what;
    ASSERT_EQ(f[0].rows.size(), 2u);
    const nec_row& r = f[0].rows[1];
    EXPECT_EQ(r.theta, 10);
    EXPECT_EQ(r.phi, 0);
    EXPECT_EQ(std::abs(r.e_theta), 1.25);
    EXPECT_EQ(r.e_theta_phase, -118.45);
    // A phase of 0: the magnitude as it is, no turn.
    EXPECT_EQ(r.e_phi, std::complex<double>(0.5, 0));
    EXPECT_EQ(r.e_phi_phase, 0);
  }
  // A NUL between two words: the row is not one of numbers.
  std::string broken = "   10.00      0.00      5.20  -999.99     5.20      0.0000     -0.00 "
                       "LINEAR  1.2500E+00   -118.45  5.0000E-01      0.00\n";
  broken[40] = '\0';
  std::vector<nec_frequency> f;
  nec_error error;
  EXPECT_FALSE(read(after_a_row(broken), f, error));
}

// The FREQUENCY line's number comes after one or more blanks, colons or
// equals signs, as the programs that run NEC-2 print it; a word that only
// starts with FREQUENCY is not the line.
TEST(NecOutput, TheFrequencyLineIsReadInTheFormsItIsPrintedIn) {
  for (const char* line : {"FREQUENCY : 1.2960E+03 MHz", "FREQUENCY= 1296 MHZ",
                           "FREQUENCY=1296", "FREQUENCY 1296", "FREQUENCY:1.296E3"}) {
    SCOPED_TRACE(line);
    std::vector<nec_frequency> f;
    nec_error error;
    const std::string text =
        std::string(NEC_TOP) + "\n      " + line + "\n" + HEADING + row(0, 0, 1, 0, 0, 0);
    ASSERT_TRUE(read(text, f, error)) << error.what;
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].mhz, 1296);
  }
  std::vector<nec_frequency> f;
  nec_error error;
  const std::string glued =
      std::string(NEC_TOP) + "\n      FREQUENCY1296\n" + HEADING + row(0, 0, 1, 0, 0, 0);
  EXPECT_FALSE(read(glued, f, error));
  EXPECT_NE(error.what.find("before any FREQUENCY"), std::string::npos) << error.what;
}

TEST_P(NecFragment, IsReadOrRefusedWithItsLine) {
  std::vector<nec_frequency> f;
  nec_error error;
  const bool ok = read(GetParam().text, f, error);
  ASSERT_EQ(ok, GetParam().readable) << error.what;
  if (ok) {
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[0].rows.size(), GetParam().rows);
  } else {
    EXPECT_EQ(error.line, GetParam().error_line);
    EXPECT_NE(error.what.find(GetParam().error), std::string::npos) << error.what;
  }
}

std::string with_page_break() {
  // A page break inside the table: a form feed, a page heading and the
  // column headings again.
  return after_a_row(row(10, 0, 0.9, 1, 0, 0) + "\f\n1   NEC-2 page 2\n" + HEADING +
                     row(20, 0, 0.8, 2, 0, 0));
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
                      after_a_row("\n\n  DATA CARD No:   4 RP   0\n" + std::string(HEADING) +
                                  row(0, 90, 0, 0, 1, 0)),
                      true, 2, 0, ""},
        fragment_case{"NotNecOutput", "# E-plane\n0 0 0\n90 10 0\n", false, 0, 0,
                      "not NEC-2 output"},
        fragment_case{"NoPatternTable", NEC_TOP + frequency_block(144), false, 0, 0,
                      "no RADIATION PATTERNS table"},
        fragment_case{"UnreadableNumber",
                      after_a_row(row_of_words("5.20", "9.00x1E-01")),
                      false, 0, 14, "all numbers"},
        fragment_case{"GainWithTwoPoints",
                      after_a_row(row_of_words("5.2.0", "9.00E-01")),
                      false, 0, 14, "all numbers"},
        fragment_case{"GainPastTheRange",
                      after_a_row(row_of_words("1e999", "9.00E-01")),
                      false, 0, 14, "all numbers"},
        fragment_case{"MagnitudePastTheRangeByItsFortranExponent",
                      after_a_row(row_of_words("5.20", "9.00+999")),
                      false, 0, 14, "all numbers"},
        fragment_case{"SignsExponentsAndBareDigits",
                      after_a_row(
                          "   +10.00      0.00      +5.20  1.5E+01     5     .5     "
                          "-0. LINEAR  +9.00E-01   -118.45  0.0000E+00      0.00\n"),
                      true, 2, 0, ""},
        fragment_case{"ThirteenWords",
                      after_a_row(row_of_words("5.20 1.0", "9.00E-01")),
                      false, 0, 14, "all numbers"},
        fragment_case{"ElevenWordsWithAWordForAMagnitude",
                      after_a_row("   10.00      0.00      5.20  -999.99     5.20      0.0000"
                                  "     -0.00  LINEAR   -118.45  0.0000E+00      0.00\n"),
                      false, 0, 14, "all numbers"},
        fragment_case{"TableBeforeAnyFrequency", NEC_TOP + std::string(HEADING), false, 0, 3,
                      "before any FREQUENCY"}),
    [](const auto& info) { return info.param.name; });

// Each FREQUENCY block is an entry of its own, also when two print the
// same frequency; the tables of several RP cards after one block are one
// entry.
TEST(NecOutput, EachFrequencyBlockIsAnEntry) {
  std::vector<nec_frequency> f;
  nec_error error;
  const std::string alike = NEC_TOP + feed_tables(1296) + feed_tables(1296) + feed_tables(1296);
  ASSERT_TRUE(read(alike, f, error)) << error.what;
  ASSERT_EQ(f.size(), 3u);
  for (const nec_frequency& one : f) EXPECT_EQ(one.rows.size(), 2u * 19);
  EXPECT_LT(f[0].line, f[1].line);
  // A second table after the same block: its rows join the block's.
  const std::string tables = feed_tables(1296);
  const std::string second_table = tables.substr(tables.find(HEADING));
  ASSERT_TRUE(read(NEC_TOP + tables + second_table, f, error)) << error.what;
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].rows.size(), 4u * 19);
}

TEST(NecOutput, ALineLongerThanNecPrintsIsRefused) {
  std::vector<nec_frequency> f;
  nec_error error;
  EXPECT_FALSE(read(NEC_TOP + std::string(MAX_NEC_LINE + 1, ' ') + "\n" + feed_tables(1296), f, error));
  EXPECT_EQ(error.line, 3);
  EXPECT_NE(error.what.find("longer than 4096 characters"), std::string::npos) << error.what;
  // A line of just that length is read.
  EXPECT_TRUE(read(NEC_TOP + std::string(MAX_NEC_LINE, ' ') + "\n" + feed_tables(1296), f, error))
      << error.what;
}

TEST(FrequencyTags, AreDifferentForEveryFrequency) {
  EXPECT_EQ(frequency_tags({1296, 1270.5}), (std::vector<std::string>{"_1296MHz", "_1270.5MHz"}));
  EXPECT_EQ(frequency_tags({1296, 1296, 2304, 1296}),
            (std::vector<std::string>{"_1296MHz", "_1296MHz_2", "_2304MHz", "_1296MHz_3"}));
  const std::vector<std::string> close = frequency_tags({1296.0000000001, 1296.0000000002});
  EXPECT_NE(close[0], close[1]);
  EXPECT_EQ(repeated_frequency_warning({1296, 2304}), "");
  EXPECT_NE(repeated_frequency_warning({1296, 1296}).find("2 FREQUENCY blocks print 1296 MHz"),
            std::string::npos);
}

}  // namespace

namespace {

using namespace nec_fragments;

/// An input-parameter table of `rows` excitations, as NEC-2 prints it.
std::string input_table(int rows) {
  std::string text =
      "\n                        --------- ANTENNA INPUT PARAMETERS ---------\n"
      "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)"
      "        ADMITTANCE (MHOS)     POWER\n"
      "  No:   No:     REAL      IMAGINARY     REAL      IMAGINARY     REAL      IMAGINARY"
      "    REAL       IMAGINARY   (WATTS)\n";
  for (int i = 0; i < rows; ++i) {
    char row[200];
    std::snprintf(row, sizeof row,
                  "    %d    11  1.0000E+00  0.0000E+00  9.1670E-03 -5.2716E-03  %.4E  %.4E"
                  "  9.1670E-03 -5.2716E-03  4.5835E-03\n",
                  i + 1, 81.977 + 10 * i, -47.142 + i);
    text += row;
  }
  return text + "\n\n                           -------- CURRENTS AND LOCATION --------\n";
}

// The excitations of each FREQUENCY block come with its rows; a block
// without a table has none.
TEST(NecOutput, TheInputParametersOfEachFrequency) {
  std::string text = NEC_TOP;
  for (auto [mhz, rows] : {std::make_pair(1270.0, 1), std::make_pair(1296.0, 2),
                           std::make_pair(1320.0, 0)}) {
    const std::string tables = feed_tables(mhz);
    // The input table goes between the FREQUENCY block and the patterns.
    const std::string::size_type heading = tables.find("RADIATION PATTERNS");
    const std::string::size_type cut = tables.rfind('\n', tables.rfind('\n', heading) - 1);
    text += tables.substr(0, cut + 1) + input_table(rows) + tables.substr(cut + 1);
  }
  std::vector<nec_frequency> f;
  nec_error error;
  ASSERT_TRUE(read(text, f, error)) << error.what;
  ASSERT_EQ(f.size(), 3u);
  ASSERT_EQ(f[0].inputs.size(), 1u);
  EXPECT_EQ(f[0].inputs[0].tag, 1);
  EXPECT_EQ(f[0].inputs[0].segment, 11);
  EXPECT_EQ(f[0].inputs[0].impedance, std::complex<double>(81.977, -47.142));
  ASSERT_EQ(f[1].inputs.size(), 2u);
  EXPECT_EQ(f[1].inputs[1].impedance, std::complex<double>(91.977, -46.142));
  EXPECT_EQ(f[2].inputs.size(), 0u);
  EXPECT_EQ(f[2].rows.size(), f[0].rows.size());
}

// A TAG or SEG number that is no whole number an int holds is refused with
// its line, never cast (a cast of 1e10 is undefined).
TEST(NecOutput, RefusesTagAndSegmentNumbersThatAreNoCounts) {
  const std::string tables = feed_tables(1296);
  const std::string::size_type heading = tables.find("RADIATION PATTERNS");
  const std::string::size_type cut = tables.rfind('\n', tables.rfind('\n', heading) - 1);
  const std::string good = input_table(1);
  const std::string good_row = "    1    11  1.0000E+00";
  ASSERT_NE(good.find(good_row), std::string::npos);
  for (const char* bad : {"   1e10    11  1.0000E+00", "    1  3e9  1.0000E+00",
                          "    -1    11  1.0000E+00", "    1.5    11  1.0000E+00",
                          "    1  2147483648  1.0000E+00"}) {
    std::string inputs = good;
    inputs.replace(inputs.find(good_row), good_row.size(), bad);
    const std::string text =
        NEC_TOP + tables.substr(0, cut + 1) + inputs + tables.substr(cut + 1);
    std::vector<nec_frequency> f;
    nec_error error;
    EXPECT_FALSE(read(text, f, error)) << bad;
    EXPECT_NE(error.what.find("is not a whole number from 0 to 999999999"), std::string::npos)
        << bad << ": " << error.what;
    // The line of the row: after the top, the block up to the table, and the
    // table's blank line and three lines of headings.
    int line = 1;
    for (char c : NEC_TOP + tables.substr(0, cut + 1)) line += c == '\n';
    EXPECT_EQ(error.line, line + 4) << bad;
  }
}

// VSWR and return loss from their definitions, at closed-form points.
TEST(FeedMatch, VswrAndReturnLossFromTheReflection) {
  const feed_match matched = match_of({50, 0}, 50);
  EXPECT_EQ(matched.reflection, 0);
  EXPECT_EQ(matched.vswr, 1);
  EXPECT_TRUE(std::isinf(matched.return_loss_db));
  const feed_match twice = match_of({100, 0}, 50);  // Gamma 1/3
  EXPECT_NEAR(twice.reflection, 1.0 / 3, 1e-15);
  EXPECT_NEAR(twice.vswr, 2, 1e-12);
  EXPECT_NEAR(twice.return_loss_db, 20 * std::log10(3.0), 1e-12);
  const feed_match reactive = match_of({0, 75}, 75);  // |Gamma| = 1
  EXPECT_NEAR(reactive.reflection, 1, 1e-15);
  EXPECT_TRUE(std::isinf(reactive.vswr) || reactive.vswr > 1e14);
  const feed_match complex_load = match_of({30, -40}, 50);  // (-20-40j)/(80-40j)
  EXPECT_NEAR(complex_load.reflection, std::sqrt(2000.0 / 8000.0), 1e-15);
}

// The check: a 45-degree plane that is the BOR1 prediction holds; one
// whose cross-polar field is twice the prediction does not.
TEST(Bor1Check, HoldsForTheBor1FormOnly) {
  std::vector<plane45_point> plane;
  for (int t = 0; t <= 90; t += 2) {
    const double c = std::cos(t * M_PI / 180);
    const std::complex<double> e = c * c, h = c;
    plane.push_back({static_cast<double>(t), (e + h) / 2.0, (e - h) / 2.0, (e + h) / 2.0,
                     (e - h) / 2.0});
  }
  const bor1_check_result exact = check_bor1(plane, 60);
  ASSERT_TRUE(exact.checked);
  EXPECT_EQ(exact.check.field_difference_db, 0);
  EXPECT_TRUE(exact.check.holds(0.01));
  EXPECT_NEAR(exact.check.nec_cross_db, exact.check.bor1_cross_db, 1e-12);
  for (plane45_point& p : plane) p.nec_cross *= 2.0;
  const bor1_check_result doubled = check_bor1(plane, 60);
  EXPECT_NEAR(doubled.check.nec_cross_db - doubled.check.bor1_cross_db, 20 * std::log10(2.0),
              1e-9);
  EXPECT_FALSE(doubled.check.holds(1));
  EXPECT_FALSE(check_bor1({}, 60).checked);
  // The levels are below the co-polar peak, whatever the field's own scale
  // (volts at NEC-2's range): the plane a thousand times over gives the
  // same figures; its co-polar field halved at one angle, 6.02 dB there.
  std::vector<plane45_point> louder = plane;
  for (plane45_point& p : louder) {
    p.nec_cross /= 2.0;
    for (std::complex<double>* v : {&p.nec_co, &p.nec_cross, &p.bor1_co, &p.bor1_cross}) *v *= 1000.0;
  }
  const bor1_check_result scaled = check_bor1(louder, 60);
  EXPECT_NEAR(scaled.check.field_difference_db, 0, 1e-9);
  EXPECT_NEAR(scaled.check.co_difference_db, 0, 1e-9);
  EXPECT_NEAR(scaled.check.nec_cross_db, exact.check.nec_cross_db, 1e-9);
  EXPECT_NEAR(scaled.check.bor1_cross_db, exact.check.bor1_cross_db, 1e-9);
  louder[10].nec_co /= 2.0;  // at 20 degrees
  EXPECT_NEAR(check_bor1(louder, 60).check.co_difference_db, 20 * std::log10(2.0), 1e-9);
}

}  // namespace
