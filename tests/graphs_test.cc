/*
 * Checks the PostScript text that the drawing methods of analysis_record append to a plot file.
 * Tests fill the record's arrays directly or through the efficiency computation, run one drawing
 * method on an empty file through lines_of, and compare the resulting lines with expected text.
 * Most positions are offsets from a marker line found by index_of, so an extra or missing line
 * shifts what follows it. Parameterised fixtures derive from Graph and share its record and
 * temporary directory. One test instead strings the drawing methods into complete pages, between
 * begin_plot_file and end_plot_file, and renders them with Ghostscript.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run/analysis_record.h"
#include "test_support.h"

namespace {

/// Lines that one graph operation appends, from an empty file.
class Graph : public ::testing::Test {
 protected:
  // Starts the file again on each call, so line numbers count from this drawing alone. The file
  // stays in the directory under the same name, which lets a test read it again as one text for
  // counting.
  template <typename Draw>
  std::vector<std::string> lines_of(Draw draw) {
    const std::string path = dir.write("graph.eps", "");
    draw(path);
    return split_lines(read_file(path));
  }
  // Matches the whole line, trailing spaces included. A missing line gives -1, so callers that add
  // 1 get 0, and their check for a value above 0 catches it before any indexing.
  static int index_of(const std::vector<std::string>& lines,
                      const std::string& line, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
      if (lines[i] == line) return i;
    }
    return -1;
  }
  // Power is relative to the maximum, so 1 means 0 dB and 1e-4 means 40 dB down. Both planes get
  // the same value, and a test then overwrites single angles.
  void flat_pattern(double power) {
    for (int i = 0; i < GRID_SIZE; ++i) record.e_power[i] = record.h_power[i] = power;
  }

  temp_dir dir;
  // GoogleTest builds a new fixture for each test, so values set here by one test never reach
  // another.
  analysis_record record;
};

// The radius falls 7.5 mm for each 10 dB: 0 dB lies at 30 mm, -10 dB at 22.5 mm and -40 dB at the
// centre. The horizontal axis is the one lineto outside the two curves, hence the 1 in the final
// count.
TEST_F(Graph, PatternPlotCirclesAxisAndLabels) {
  flat_pattern(1);
  const auto lines = lines_of([&](const std::string& p) { record.draw_pattern_plot(p); });
  const std::vector<std::string> head = {
      "gsave", "68.5 mm 202 mm translate", "%start dB circles", "gsave",
      "newpath", " 0 mm  0 mm 7.5 mm 0 360 arc ", "stroke", "7.5 mm 0 mm moveto",
      "newpath", " 0 mm  0 mm 15 mm 0 360 arc ", "stroke", "15 mm 0 mm moveto",
      "newpath", " 0 mm  0 mm 22.5 mm 0 360 arc ", "stroke", "22.5 mm 0 mm moveto",
      "newpath", " 0 mm  0 mm 30 mm 0 360 arc ", "stroke", "30 mm 0 mm moveto",
      "grestore", "30 mm 0 mm moveto", "-30 mm 0 mm lineto", "stroke",
      "/Helvetica-Bold findfont", "10 scalefont", "setfont",
      "-4 mm 25 mm moveto ", " (E-plane ) show ",
      "-4 mm -27 mm moveto ", " (H-plane ) show ",
      "/Helvetica-Bold findfont", "8 scalefont", "setfont",
      "-36.5 mm 1 mm moveto ", " (0 dB) show ", "-27 mm 1 mm moveto ",
      " (-10 ) show ", "-19.5 mm 1 mm moveto ", " (-20 ) show ",
      "-12 mm 1 mm moveto ", " (-30 ) show ", "%start polar plots", "gsave",
      "2 setlinewidth", "%1 0 0  setrgbcolor", "30 mm 0 mm moveto"};
  // An assertion rather than an expectation, because the next line would run past the end of a
  // shorter vector.
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
  const std::vector<std::string> tail = {
      "stroke", "grestore", "/Helvetica-Bold findfont", "14 scalefont", "setfont",
      "gsave", " -39 mm -27 mm moveto ", "90 rotate", " (Feed Radiation Pattern) show ",
      "grestore", "grestore", "/Helvetica-Bold findfont", "12 scalefont", "setfont",
      "5.9 in 0.85 in moveto "};
  // The 15 expected lines end just before the credit line, which is the last one and is checked
  // separately.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 16, lines.end() - 1), tail);
  // The credit's wording is left open: the test fixes just its string opening and the seven
  // closing characters.
  const std::string credit = lines.back();
  EXPECT_EQ(credit.substr(0, 2), " (");
  EXPECT_EQ(credit.substr(credit.size() - 7), ") show ");
  // 0 dB at every angle: a moveto and 180 linetos per plane.
  EXPECT_EQ(count_lines_ending(read_file(dir.path("graph.eps")), " mm lineto"),
            1 + 2 * 180);
}

// The cosine of the single-precision quarter turn is about -4.37e-8, and 30 mm times that gives
// the -1.31134e-06 expected here. The H-plane is the E-plane mirrored in the horizontal axis, so
// its y values have the opposite sign.
TEST_F(Graph, PatternPlotTinyCoordinatesAtNinetyAndOneEighty) {
  flat_pattern(1);
  const auto lines = lines_of([&](const std::string& p) { record.draw_pattern_plot(p); });
  // One past the colour line is the moveto of 0 degrees, and with every angle drawn, e_start + n
  // is the point at n degrees. The H-plane uses its dash line in the same way.
  const int e_start = index_of(lines, "%1 0 0  setrgbcolor") + 1;
  const int h_start = index_of(lines, "[3 3] 0 setdash") + 1;
  ASSERT_GT(e_start, 0);
  ASSERT_GT(h_start, 0);
  // The single-precision angle of 90 degrees lies just past a quarter turn.
  EXPECT_EQ(lines[e_start + 90], "-1.31134e-06 mm 30 mm lineto");
  EXPECT_EQ(lines[e_start + 180], "-30 mm -2.62268e-06 mm lineto");
  EXPECT_EQ(lines[h_start + 90], "-1.31134e-06 mm -30 mm lineto");
  EXPECT_EQ(lines[h_start + 180], "-30 mm 2.62268e-06 mm lineto");
  // In monochrome the colour command is still written, but as a PostScript comment, and the dash
  // pattern after it tells the planes apart.
  EXPECT_EQ(lines[h_start - 2], "% 0 0 1 setrgbcolor");
}

TEST_F(Graph, PatternPlotRoundsCoordinatesToSinglePrecision) {
  // 0.199 dB down at 10 degrees: r = 29.85075 mm, and cos(10) r is 29.39725
  // and a little in double precision, but 29.3972492 once rounded to single
  // precision, as the plot geometry is held.
  flat_pattern(1e-5);
  record.e_power[0] = 1;
  // Ten times the exponent is the level: -0.199 dB, so r = 30 - 0.75 * 0.199 = 29.85075 mm.
  record.e_power[10] = std::pow(10.0, -0.0199);
  const auto lines = lines_of([&](const std::string& p) { record.draw_pattern_plot(p); });
  // No 1 is added here, so the 0 degree point is at e_start + 1. Angles 1 to 9 lie at -50 dB and
  // are skipped, which puts 10 degrees directly after it.
  const int e_start = index_of(lines, "%1 0 0  setrgbcolor");
  ASSERT_GT(e_start, 0);
  EXPECT_EQ(lines[e_start + 1], "30 mm 0 mm moveto");
  EXPECT_EQ(lines[e_start + 2], "29.3972 mm 5.18353 mm lineto");
}

// A drawn point has r = 7.5 log10(10000 p) mm, so p = 0.1 gives 7.5 * 3 = 22.5. Levels above the
// maximum are not clipped to the outer circle.
TEST_F(Graph, PatternPlotSkipsLevelsAtOrBelowFortyDbDown) {
  flat_pattern(1e-4);  // -40 dB: nothing drawn
  record.e_power[0] = 0.1;  // -10 dB: radius 22.5
  record.e_power[1] = 1.0001e-4;  // just above -40 dB: near the centre
  record.e_power[2] = 2;  // above the maximum: outside the outer circle
  // With both flags set the colour commands are live, the H-plane dash is commented out instead,
  // and the pen width is 3 where the monochrome page has 2.
  record.color_plot = record.special_plot = true;
  const auto lines = lines_of([&](const std::string& p) { record.draw_pattern_plot(p); });
  const int e_start = index_of(lines, "1 0 0  setrgbcolor");
  ASSERT_GT(e_start, 0);
  EXPECT_EQ(lines[e_start - 1], "3 setlinewidth");
  EXPECT_EQ(lines[e_start + 1], "22.5 mm 0 mm moveto");
  // r = 7.5 log10(1.0001) = 3.2571e-4 mm at 1 degree.
  EXPECT_EQ(lines[e_start + 2].substr(0, 9), "0.0003257");
  // r = 7.5 log10(20000) = 32.258 mm at 2 degrees: x = 32.258 cos 2.
  EXPECT_EQ(lines[e_start + 3].substr(0, 6), "32.238");
  // Angles 3 to 180 stay at -40 dB and add no lines, so the stroke follows the point at 2 degrees
  // at once.
  EXPECT_EQ(lines[e_start + 4], "stroke");
  // The H-plane draws nothing: its colour and dash lines, then "stroke".
  EXPECT_EQ(lines[e_start + 5], "0 0 1 setrgbcolor");
  EXPECT_EQ(lines[e_start + 6], "%[3 3] 0 setdash");
  EXPECT_EQ(lines[e_start + 7], "stroke");
}

// The graph is a 52 mm square: x is 52/90 mm per degree of half-angle and y is 26 mm plus 26/180
// mm per degree of phase. A phase of 90 degrees therefore stands at 26 + 13 = 39 mm. Points whose
// phase is beyond 100 degrees either way are left out, except at entry 0.
TEST_F(Graph, PhasePlotGridAgreesWithTheCurveScale) {
  for (int i = 0; i <= 100; ++i) record.e_phase_error[i] = record.h_phase_error[i] = 0;
  record.e_phase_error[30] = PI_APPROX / 2;  // 90 degrees: three quarters up
  record.e_phase_error[40] = 100 / DEG_PER_RAD;  // drawn
  record.e_phase_error[41] = 100.001 / DEG_PER_RAD;  // skipped
  record.e_phase_error[42] = -100.001 / DEG_PER_RAD;  // skipped
  // 4 radians are about 229.2 degrees, so y = 26 + 33.1 = 59.1 mm, above the frame.
  record.h_phase_error[0] = 4;  // entry 0 is drawn whatever its value
  // 2 radians are about 114.6 degrees, beyond the 100 degree limit, so the H curve is left with
  // its moveto alone.
  for (int j = 1; j <= 90; ++j) record.h_phase_error[j] = 2;  // all skipped
  const auto lines = lines_of([&](const std::string& p) { record.draw_phase_plot(p); });
  const std::vector<std::string> frame = {
      "gsave", "122 mm 180 mm translate", "%start drawing phase graph", "gsave",
      "2 setlinewidth", "0 mm 0 mm moveto", "52 mm 0 mm lineto",
      "52 mm 52 mm lineto", "0 mm 52 mm lineto", "0 mm 0 mm lineto", "stroke",
      "/Helvetica-Bold findfont", "10 scalefont", "setfont", "1 setlinewidth",
      "0 mm 0 mm moveto", "0 mm 52 mm lineto stroke", "-2 mm -4 mm moveto",
      " (0) show ", "5.778 mm 0 mm moveto", "5.778 mm 52 mm lineto stroke",
      "3.778 mm -4 mm moveto", " (10) show "};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + frame.size()), frame);
  // Each vertical line takes four lines of output: moveto, lineto, label position and label. Three
  // before a label is the moveto of its line.
  EXPECT_EQ(lines[index_of(lines, " (90) show ") - 3], "52 mm 0 mm moveto");
  // Nine horizontal lines from the bottom edge to the top, -180 to 180.
  const char* const labels[] = {"-180", "-135", "-90", "-45", "0", "45", "90", "135", "180"};
  // Skips the label itself and the line width that opens the horizontal lines; after that each
  // step of 4 is one horizontal line.
  int at = index_of(lines, " (90) show ") + 2;
  EXPECT_EQ(lines[at - 1], "1 setlinewidth");
  for (int i = 0; i < 9; ++i, at += 4) {
    // Builds multiples of 6.5 in integers to avoid rounding: for i = 3, 39 / 2 gives 19 and the
    // odd index adds ".5", making 19.5.
    const std::string b = i == 0 ? "0" : std::to_string(13 * i / 2) + (i % 2 ? ".5" : "");
    EXPECT_EQ(lines[at], "0 mm " + b + " mm moveto");
    EXPECT_EQ(lines[at + 1], "52 mm " + b + " mm lineto stroke");
    char label_at[64];
    // The label sits 1 mm below its line, so the first one lands at -1 mm.
    std::snprintf(label_at, sizeof label_at, "-9 mm %.4g mm moveto", 6.5 * i - 1);
    EXPECT_EQ(lines[at + 2], label_at);
    EXPECT_EQ(lines[at + 3], std::string(" (") + labels[i] + ") show ");
  }
  // The moveto of half-angle 0 is at e_curve + 4, so up to 40 the offset beyond it equals the
  // half-angle. Entries 41 and 42 are skipped, so offset 41 holds 43 degrees (52 * 43 / 90 = 24.84
  // mm), and 88 linetos in all put the stroke at offset 89.
  const int e_curve = index_of(lines, "%start E-plane phase data curve");
  EXPECT_EQ(lines[e_curve + 2], "% 1 0 0 setrgbcolor");
  EXPECT_EQ(lines[e_curve + 3], "2 setlinewidth");
  EXPECT_EQ(lines[e_curve + 4], "0 mm 26 mm moveto");
  EXPECT_EQ(lines[e_curve + 5], "0.5778 mm 26 mm lineto");
  EXPECT_EQ(lines[e_curve + 4 + 30], "17.33 mm 39 mm lineto");
  EXPECT_EQ(lines[e_curve + 4 + 40], "23.11 mm 40.44 mm lineto");
  EXPECT_EQ(lines[e_curve + 4 + 41], "24.84 mm 26 mm lineto");  // 43 degrees
  EXPECT_EQ(lines[e_curve + 4 + 89], "stroke");
  const int h_curve = index_of(lines, "%start H-plane phase data curve");
  EXPECT_EQ(lines[h_curve + 3], "[3 3] 0 setdash");
  EXPECT_EQ(lines[h_curve + 5], "0 mm 59.1 mm moveto");
  EXPECT_EQ(lines[h_curve + 6], "stroke");
  EXPECT_EQ(lines[h_curve + 7], "5.2 mm 42.25 mm moveto");
  // The legends: a sample from 0.1 to 0.2 of the width, the text at 0.21 of
  // it, at 0.9375 and 0.92 of the height (E) and 0.8125 and 0.795 (H).
  const int e_label = index_of(lines, "(E-plane) show");
  // With a 52 mm side, 0.21 gives 10.92 mm and 0.92 gives 47.84 mm.
  EXPECT_EQ(lines[e_label - 1], "10.92 mm 47.84 mm moveto");
  EXPECT_EQ(lines[e_label - 7], "5.2 mm 48.75 mm moveto");
  EXPECT_EQ(lines[e_label - 6], "10.4 mm 48.75 mm lineto");
  EXPECT_EQ(lines[index_of(lines, "(H-plane) show") - 1], "10.92 mm 41.34 mm moveto");
  EXPECT_EQ(lines.back(), "grestore");
}

// Mode 'E' goes with the word "specified" and 'P' with "estimated". The value is the shift without
// its sign, at three significant digits; the sign picks the side instead, and a shift of 0 counts
// as beyond the aperture.
struct label_case {
  double shift;
  char mode;
  const char* word;
  const char* value;
  const char* side;
};

// GoogleTest finds this by its name and argument type and uses it to describe a failing case,
// instead of dumping the bytes of the struct.
void PrintTo(const label_case& c, std::ostream* os) { *os << c.shift << c.mode; }

// Graph is already a test class, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class PhaseCenterLabel : public Graph, public ::testing::WithParamInterface<label_case> {};

TEST_P(PhaseCenterLabel, NamesTheShiftAndItsSide) {
  const label_case& c = GetParam();
  const auto lines = lines_of([&](const std::string& p) {
    record.draw_phase_center_label(p, c.shift, c.mode);
  });
  const std::vector<std::string> expected = {
      "/Helvetica-Bold findfont", "14 scalefont", "setfont", " 169 mm 170 mm moveto ",
      c.word, "/Helvetica-Bold findfont", "12 scalefont", "setfont",
      "  4.5 in 6.5 in  moveto ", std::string(" (Phase Center = ") + c.value + ") show",
      "/Symbol findfont 12 scalefont setfont ( l) show ", "/Helvetica-Bold findfont",
      "12 scalefont", "setfont", c.side};
  // Compares the whole file, so a stray extra line fails as well.
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhaseCenterLabel,
    ::testing::Values(
        label_case{0, 'E', "(specified) show", "0", " ( beyond aperture) show"},
        label_case{-0.25, 'P', "(estimated) show", "0.25", " ( inside aperture) show"},
        label_case{4.0 / 3, 'E', "(specified) show", "1.33", " ( beyond aperture) show"},
        label_case{-1500, 'P', "(estimated) show", "1.5e+03", " ( inside aperture) show"}));

/// An isotropic feed's efficiency table, as compute_efficiency_table leaves it.
void isotropic_table(analysis_record& record) {
  for (int i = 0; i < GRID_SIZE; ++i) {
    record.e_power[i] = record.h_power[i] = 1;
    record.e_phase[i] = record.h_phase[i] = 0;
  }
  record.dish_diameter = 10;
  record.feed_diameter = 1;
  // Keep the order of shift, combination and table: the curve test below prepares its table with
  // the same sequence.
  record.apply_phase_center_shift(0);
  record.combine_planes();
  console_capture console;
  must(record.compute_efficiency_table());
}

// The frame is 140 by 125 mm and the f/D axis runs from 0.25 to 1.0, so x = (f/D - 0.25) * 140 /
// 0.75. For 0.3 that is 9.333 mm.
TEST_F(Graph, EfficiencyGraphAxesAndCurves) {
  isotropic_table(record);
  const auto lines = lines_of([&](const std::string& p) { record.draw_efficiency_graph(p); });
  const std::string text = read_file(dir.path("graph.eps"));
  const std::vector<std::string> head = {
      "gsave", "40 mm 37 mm translate", "%start drawing efficiency graph", "gsave",
      "2 setlinewidth", "0 mm 0 mm moveto", "140 mm 0 mm lineto", "140 mm 125 mm lineto",
      "0 mm 125 mm lineto", "0 mm 0 mm lineto", "stroke", "/Helvetica-Bold findfont",
      "10 scalefont", "setfont", "1 setlinewidth", "9.333 mm 0 mm moveto",
      "9.333 mm 125 mm lineto stroke", "7.333 mm -4 mm moveto", " (0.3) show "};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
  // The 0.9 tick is the last of the regular ones; the labels of the two ends, 0.25 and 1.0, follow
  // it separately and have no grid line. Later offsets lead on into the efficiency grid, where 10
  // % stands at 12.5 mm.
  const int last_tick = index_of(lines, " (0.9) show ");
  EXPECT_EQ(lines[last_tick - 3], "121.3 mm 0 mm moveto");  // 13/15 of W
  EXPECT_EQ(lines[last_tick + 1], "-2 mm -4 mm moveto");
  EXPECT_EQ(lines[last_tick + 2], " (0.25) show ");
  EXPECT_EQ(lines[last_tick + 3], " 139 mm -4 mm moveto ");
  EXPECT_EQ(lines[last_tick + 4], " (1.0) show ");
  EXPECT_EQ(lines[last_tick + 6], "0 mm 12.5 mm moveto");
  EXPECT_EQ(lines[last_tick + 8], "-6 mm 11.5 mm moveto");
  EXPECT_EQ(lines[last_tick + 9], " (10) show ");
  const int db1 = index_of(lines, " (1 dB) show ");
  // 10^-0.1 is 0.7943, and 0.7943 * 125 = 99.29 mm. The mark sticks out 1 mm to the right of the
  // frame.
  EXPECT_EQ(lines[db1 - 3], "140 mm 99.29 mm moveto");  // 10^-0.1 of H
  EXPECT_EQ(lines[db1 - 2], "141 mm 99.29 mm lineto stroke");
  EXPECT_EQ(lines[db1 - 1], "142 mm 98.29 mm moveto");
  EXPECT_EQ(lines[index_of(lines, " (8 dB) show ") + 1], "grestore");

  // Monochrome: every colour line commented out, dashes kept, widths 2 and 1.
  for (const char* colour : {"% 1 0 0 setrgbcolor", "% 0 1 0 setrgbcolor",
                             "% 0 0 1 setrgbcolor", "% 1 0.5 0.5 setrgbcolor"}) {
    EXPECT_GE(count_lines(text, colour), 1) << colour;
  }
  EXPECT_EQ(count_lines(text, "% 1 0 0 setrgbcolor"), 2);
  EXPECT_EQ(count_lines(text, "[3 3] 0 setdash"), 1);
  EXPECT_EQ(count_lines(text, "[6 3 2 3] 0 setdash"), 1);
  EXPECT_EQ(count_lines(text, "2 setlinewidth"), 3);  // frame and two curves
  // Frame 4, ticks 7, grid 9, dB 8; curves 63 + 63 + 61 + 61 + 61; legends 5.
  EXPECT_EQ(count_lines_ending(text, " mm lineto") + count_lines_ending(text, " mm lineto stroke"),
            4 + 7 + 9 + 8 + 2 * 63 + 3 * 61 + 5);
  // Every curve starts at f/D 0.25 minus about 2e-11: a tiny negative x.
  const int curve1 = index_of(lines, "% 1 0 0 setrgbcolor");
  EXPECT_EQ(lines[curve1 - 1], "gsave");
  EXPECT_EQ(lines[curve1 - 2], "grestore");
  EXPECT_EQ(lines[curve1 + 2].substr(0, 5), "-3.94");
  EXPECT_NE(lines[curve1 + 2].find("e-09 mm "), std::string::npos);
  EXPECT_EQ(lines[curve1 + 2].substr(lines[curve1 + 2].size() - 10), " mm moveto");
  // The first lineto goes to the same point as the moveto, so a curve has one lineto for each
  // half-angle, its starting point included.
  EXPECT_EQ(lines[curve1 + 2].substr(0, lines[curve1 + 2].find(" mm")) + " mm",
            lines[curve1 + 3].substr(0, lines[curve1 + 3].find(" mm")) + " mm");
  // The grid and the dB scale each start at a width of 1.
  EXPECT_EQ(lines[last_tick + 5], "1 setlinewidth");
  EXPECT_EQ(lines[index_of(lines, " (1 dB) show ") - 4], "1 setlinewidth");
  // The titles, to the last line.
  const std::vector<std::string> titles = {
      "/Helvetica-Bold findfont", "18 scalefont", "setfont", " 45 mm -12 mm moveto ",
      " (Parabolic Dish f/D) show ", "gsave", " -10 mm 23 mm moveto ", "90 rotate",
      " (Parabolic Dish Efficiency %) show ", "grestore", "grestore"};
  EXPECT_EQ(std::vector<std::string>(lines.end() - titles.size(), lines.end()), titles);
}

/// The x and y (millimetres) of a "x mm y mm lineto" line.
std::pair<double, double> point_of(const std::string& line) {
  // Reads the x, the unit and the y, and leaves the rest of the line unread. A line of another
  // shape yields zeros, so the caller first checks that it is a lineto.
  std::istringstream in(line);
  double x = 0, y = 0;
  std::string mm;
  in >> x >> mm >> y;
  return {x, y};
}

// Each curve is drawn from the table it shows: at half-angle i the x is the
// f/D less 0.25 on the 4 W / 3 millimetres per unit scale, the y is H times
// the efficiency, or H times one minus the factor for a loss curve.
TEST_F(Graph, EfficiencyGraphCurvesStandWhereTheTableSays) {
  // A tapered feed with a phase error and a blocking feed: every column of
  // the table differs from the others and changes with the half-angle.
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i / DEG_PER_RAD);
    // The limit at 90 degrees matters because cos squared would rise again behind the feed. The
    // floor of 1e-4 keeps the level at -40 dB and the power above zero.
    record.e_power[i] = i <= 90 ? std::max(c * c, 1e-4) : 1e-4;
    record.h_power[i] = i <= 90 ? std::max(std::pow(c, 3), 1e-4) : 1e-4;
    // The two planes get phases of opposite sign and different size, both 0 on the axis, so mixing
    // up the planes or dropping the phase shows in the table.
    record.e_phase[i] = 0.8 * (1 - c);
    record.h_phase[i] = -0.5 * (1 - c);
  }
  record.dish_diameter = 12;
  record.feed_diameter = 2;
  record.apply_phase_center_shift(0);
  record.combine_planes();
  {
    console_capture console;
    must(record.compute_efficiency_table());
  }
  const auto lines = lines_of([&](const std::string& p) { record.draw_efficiency_graph(p); });
  // The value arrays belong to the record and are indexed by half-angle in degrees. Curves run
  // from 90 down to lowest: f/D at 28 degrees is about 1.003 and at 30 about 0.933.
  struct expected_curve {
    const double* values;
    bool loss;
    int lowest;
    double a, c, b, d, e;  // legend: sample from a K to c K at b H, text at (d K, e H)
  };
  const expected_curve curves[] = {
      {record.eff_with_phase, false, 28, 0.02, 0.08, 0.97, 0.09, 0.96},
      {record.eff_no_phase, false, 28, 0.02, 0.08, 0.92, 0.09, 0.91},
      {record.eff_illum, true, 30, 0.47, 0.53, 0.87, 0.56, 0.86},
      {record.eff_spill, true, 30, 0.47, 0.53, 0.83, 0.56, 0.82},
      {record.eff_block, true, 30, 0.47, 0.53, 0.77, 0.56, 0.76}};
  // 140 mm cover 0.75 of f/D, which makes 186.67 mm per unit. It is rounded to single precision
  // because the legend lines are compared as exact text, where a last digit could differ.
  const double K = static_cast<float>(4 * 140 / 3.0), H = 125;
  auto point_line = [](double x, double y, const char* op) {
    char text[80];
    std::snprintf(text, sizeof text, "%.4g mm %.4g mm %s", x, y, op);
    return std::string(text);
  };
  int at = 0;
  for (const expected_curve& curve : curves) {
    // Finds the next colour line, commented out or not, then the first moveto after it, which
    // starts the curve. Going through the file in order ties each table column to its place in the
    // drawing sequence.
    while (at < static_cast<int>(lines.size()) &&
           lines[at].find("setrgbcolor") == std::string::npos) {
      ++at;
    }
    while (at < static_cast<int>(lines.size()) &&
           lines[at].find(" mm moveto") == std::string::npos) {
      ++at;
    }
    // Checks that the curve's points and its stroke lie inside the file before they are indexed;
    // for lowest = 28 the stroke is at + 64.
    ASSERT_LT(at + 92 - curve.lowest, static_cast<int>(lines.size()));
    const int first = at + 1;  // the lineto of half-angle 90
    for (int i = 90; i >= curve.lowest; --i) {
      SCOPED_TRACE("curve " + std::to_string(&curve - curves) + ", half-angle " +
                   std::to_string(i));
      // The file runs from half-angle 90 downwards, so 90 is at first and 28 at first + 62.
      const std::string& line = lines[first + 90 - i];
      ASSERT_NE(line.find(" mm lineto"), std::string::npos) << line;
      const auto [x, y] = point_of(line);
      // For a half-angle of 60 degrees this is 1 / (4 * 0.5774) = 0.433, which puts x at 34.16 mm.
      const double fd = 1 / (4 * std::tan(i / (2 * DEG_PER_RAD)));
      const double value = curve.loss ? 1 - curve.values[i] : curve.values[i];
      // Four printed digits allow a relative error of 5e-4. The absolute term covers half-angle
      // 90, where x is a few 1e-9 mm and the exact value about 0.
      EXPECT_NEAR(x, (fd - 0.25) * 4 * 140 / 3.0, 5e-4 * std::fabs(x) + 1e-8);
      EXPECT_NEAR(y, 125 * value, 5e-4 * std::fabs(y) + 1e-8);
    }
    const int stroke = first + 91 - curve.lowest;
    EXPECT_EQ(lines[stroke], "stroke");
    // The legend sample and its text stand where the legend table puts them.
    EXPECT_EQ(lines[stroke + 1], point_line(curve.a * K, curve.b * H, "moveto"));
    EXPECT_EQ(lines[stroke + 2], point_line(curve.c * K, curve.b * H, "lineto"));
    EXPECT_EQ(lines[stroke + 4], "/Times-Bold findfont");
    EXPECT_EQ(lines[stroke + 5], "12 scalefont");
    EXPECT_EQ(lines[stroke + 7], point_line(curve.d * K, curve.e * H, "moveto"));
    at = first;
  }
  // The two extra texts: under the first curve's legend and above the
  // losses'.
  for (const auto& [text, x, y] : {std::make_tuple("(REAL WORLD at least 15% lower) show", 0.06, 0.86),
                                   std::make_tuple("(AFTER LOSSES:) show", 0.47, 0.92)}) {
    const auto shown = std::find(lines.begin(), lines.end(), text);
    ASSERT_NE(shown, lines.end()) << text;
    // The position is read from the line before the text, so the text must not be the first line.
    ASSERT_NE(shown, lines.begin());
    EXPECT_EQ(*(shown - 1), point_line(x * K, y * H, "moveto")) << text;
  }
}

TEST_F(Graph, EfficiencyGraphColourAndWiderCurves) {
  isotropic_table(record);
  record.color_plot = record.special_plot = true;
  lines_of([&](const std::string& p) { record.draw_efficiency_graph(p); });
  const std::string text = read_file(dir.path("graph.eps"));
  EXPECT_EQ(count_lines(text, "1 0 0 setrgbcolor"), 2);
  EXPECT_EQ(count_lines(text, "1 0.5 0.5 setrgbcolor"), 1);
  EXPECT_EQ(count_lines(text, "3 setlinewidth"), 2);
  // The frame keeps its width of 2 and the three loss curves grow from 1 to 2, while the two
  // efficiency curves grow from 2 to 3.
  EXPECT_EQ(count_lines(text, "2 setlinewidth"), 1 + 3);
}

// The axis runs from -M to M over 140 mm. The labels are compared in full, the positions at three
// ticks.
struct tick_case {
  int max_shift;
  std::vector<std::string> labels;
  std::vector<std::string> positions;  // x of the first, the second and the last tick
};

void PrintTo(const tick_case& c, std::ostream* os) { *os << "M = " << c.max_shift; }

class DisplacementAxis : public Graph, public ::testing::WithParamInterface<tick_case> {};

TEST_P(DisplacementAxis, TicksEveryStepFromMinusM) {
  const int m = GetParam().max_shift;
  for (int s = 0; s < SWEEP_SIZE; ++s) {
    // Spreads the shifts evenly: s = 0 gives -M, s = 50 gives 0 and s = 100 gives +M.
    record.sweep_shift[s] = (2 * s * 0.01 - 1) * m;
    record.eff_with_phase[s] = 0.5;
  }
  record.fd_ratio[0] = 0.25;
  const auto lines = lines_of([&](const std::string& p) { record.draw_displacement_graph(p, m); });
  std::vector<std::string> labels;
  std::vector<std::string> positions;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Picks out the tick labels by their exact form: they open with a parenthesis and end in a
    // space. Titles start with a space and legend texts lack the last one. The size test comes
    // first, so the subtraction cannot wrap round on a short line.
    if (lines[i].size() > 7 && lines[i][0] == '(' && lines[i].substr(lines[i].size() - 7) == ") show ") {
      // Drops the opening parenthesis and the seven closing characters: "(-0.5) show " has 12
      // characters and leaves the 4 of "-0.5".
      labels.push_back(lines[i].substr(1, lines[i].size() - 8));
      positions.push_back(lines[i - 3].substr(0, lines[i - 3].find(' ')));
    }
  }
  EXPECT_EQ(labels, GetParam().labels);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.front(), GetParam().positions[0]);
  EXPECT_EQ(positions[1], GetParam().positions[1]);
  EXPECT_EQ(positions.back(), GetParam().positions[2]);
}

// Builds whole-number labels; the end is included if the step lands on it, as -16 to 14 by 3 does
// with 11 labels. Half steps and labels in exponent form are written out in the cases.
std::vector<std::string> count_labels(int from, int to, int step) {
  std::vector<std::string> labels;
  for (int t = from; t <= to; t += step) labels.push_back(std::to_string(t));
  return labels;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplacementAxis,
    ::testing::Values(
        tick_case{1, {"-1", "-0.5", "0", "0.5", "1"}, {"0", "35", "140"}},
        // 140 / 12 mm apart: four significant digits.
        tick_case{3, {"-3", "-2.5", "-2", "-1.5", "-1", "-0.5", "0", "0.5", "1",
                      "1.5", "2", "2.5", "3"},
                  {"0", "11.67", "140"}},
        tick_case{5, count_labels(-5, 5, 1), {"0", "14", "140"}},
        tick_case{16, count_labels(-16, 14, 3), {"0", "13.12", "131.2"}},  // 30/32 of W
        tick_case{100, {"-1e+02", "-94", "-88", "-82", "-76", "-70", "-64",
                        "-58", "-52", "-46", "-40", "-34", "-28", "-22", "-16",
                        "-10", "-4", "2", "8", "14", "20", "26", "32", "38",
                        "44", "50", "56", "62", "68", "74", "80", "86", "92",
                        "98"},
                  {"0", "4.2", "138.6"}}));

// The cases sit on both sides of square numbers, where the step can change. For M = 8, trunc(2.83)
// / 2 = 1 and the second label is -7; for M = 9, 3 / 2 = 1.5 becomes trunc(2.5) = 2, again -7.
struct step_case {
  int max_shift;
  const char* second_label;  // -M + T
};

void PrintTo(const step_case& c, std::ostream* os) { *os << "M = " << c.max_shift; }

class DisplacementStep : public Graph, public ::testing::WithParamInterface<step_case> {};

TEST_P(DisplacementStep, FollowsTheSquareRootOfTheLargestShift) {
  const int m = GetParam().max_shift;
  const auto lines = lines_of([&](const std::string& p) { record.draw_displacement_graph(p, m); });
  int labels = 0;
  for (const std::string& line : lines) {
    // The count rises last in the condition, so lines that are not labels leave it alone and the
    // comparison runs for the second label alone.
    if (!line.empty() && line[0] == '(' && line.find(") show ") != std::string::npos &&
        ++labels == 2) {
      EXPECT_EQ(line, std::string("(") + GetParam().second_label + ") show ");
    }
  }
  // Without this, a graph with fewer than two labels would pass with nothing compared.
  EXPECT_GE(labels, 2);
}

// T = trunc(sqrt M) / 2, and trunc(T + 1) when that is above 1.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplacementStep,
    ::testing::Values(step_case{3, "-2.5"}, step_case{4, "-3"}, step_case{8, "-7"},
                      step_case{9, "-7"}, step_case{15, "-13"}, step_case{16, "-13"},
                      step_case{35, "-32"}, step_case{36, "-32"}, step_case{63, "-59"},
                      step_case{64, "-59"}, step_case{99, "-94"}, step_case{100, "-94"},
                      step_case{143, "-1.4e+02"}, step_case{144, "-1.4e+02"}));

TEST_F(Graph, CompletePagesRenderInEveryColourMode) {
  REQUIRE_GHOSTSCRIPT();
  isotropic_table(record);
  // Set after the table is computed, so it changes the H-plane pattern plot and not the
  // efficiencies. From 60 degrees on the level is -50 dB and nothing is drawn.
  for (int i = 0; i < GRID_SIZE; ++i) record.h_power[i] = i < 60 ? 0.5 : 1e-5;
  // Console replies for begin_plot_file; the last line of each selects the colour mode. The first
  // also holds parentheses and a backslash, which have a meaning of their own inside PostScript
  // strings.
  const char* const answers[] = {"\n(odd) \\ title\nN\n", "\n\nY\n", "\n\nS\n"};
  int page = 0;
  for (const char* answer : answers) {
    // Each colour mode gets two pages: 'E' ends with the efficiency graph and 'P' with the
    // displacement graph. The record is shared, so later 'E' pages draw the with-phase values that
    // the previous 'P' page left.
    for (char mode : {'E', 'P'}) {
      const std::string path = dir.path("page" + std::to_string(page++) + ".eps");
      {
        console_capture console(answer);
        must(record.begin_plot_file(path));
      }
      record.draw_pattern_plot(path);
      record.apply_phase_center_shift(-0.3);
      record.draw_phase_plot(path);
      record.draw_phase_center_label(path, -0.3, mode);
      if (mode == 'E') {
        record.draw_efficiency_graph(path);
      } else {
        for (int s = 0; s < SWEEP_SIZE; ++s) {
          record.sweep_shift[s] = (2 * s * 0.01 - 1) * 3;
          // The sine takes the values from about -0.1 to 1.1, so the curve leaves the frame at
          // both top and bottom.
          record.eff_with_phase[s] = 0.5 + 0.6 * std::sin(s * 0.1);  // above 1 too
        }
        record.draw_displacement_graph(path, 3);
      }
      record.end_plot_file(path);
      const std::string text = read_file(path);
      // An unmatched gsave or grestore would let one drawing's origin or pen settings leak into
      // the next.
      EXPECT_EQ(count_lines(text, "gsave"), count_lines(text, "grestore")) << path;
      EXPECT_EQ(render_errors(path), "") << path;
    }
  }
}

// An efficiency of 0.4 stands at 0.4 * 125 = 50 mm for every shift, which leaves x as the one
// changing number. Colour is on without the special flag, so the red is live and the pen width
// stays 2.
TEST_F(Graph, DisplacementCurveAndLegend) {
  const int m = 2;
  for (int s = 0; s < SWEEP_SIZE; ++s) {
    record.sweep_shift[s] = (2 * s * 0.01 - 1) * m;
    record.eff_with_phase[s] = 0.4;
  }
  // The legend prints this first entry as its f/D, which is the 0.3 expected in the text below.
  record.fd_ratio[0] = 0.3;
  record.color_plot = true;
  const auto lines = lines_of([&](const std::string& p) { record.draw_displacement_graph(p, m); });
  EXPECT_EQ(lines[2], "%start drawing graph");
  const int curve = index_of(lines, "%start efficiency curve with axial shift error");
  ASSERT_GT(curve, 0);
  EXPECT_EQ(lines[curve - 1], "grestore");
  EXPECT_EQ(lines[curve + 2], "1 0 0 setrgbcolor");
  EXPECT_EQ(lines[curve + 3], "2 setlinewidth");
  EXPECT_EQ(lines[curve + 4], "0 mm 50 mm moveto");
  // 101 linetos, 1.4 mm apart.
  for (int s = 0; s <= 100; ++s) {
    std::ostringstream x;
    x << 1.4 * s;
    EXPECT_EQ(lines[curve + 5 + s], x.str() + " mm 50 mm lineto") << s;
  }
  const std::vector<std::string> tail = {
      "stroke", "2.8 mm 118.8 mm moveto", "11.2 mm 118.8 mm lineto", "stroke",
      "/Times-Bold findfont", "14 scalefont", "setfont", "14 mm 117.5 mm moveto",
      "(MAX Possible Efficiency with Phase error for f/D = 0.3) show",
      "/Times-BoldItalic findfont", "14 scalefont", "setfont",
      "14 mm 105 mm moveto", "(REAL WORLD at least 15% lower) show", "grestore",
      "/Helvetica-Bold findfont", "18 scalefont", "setfont",
      " -8 mm -10 mm moveto ",
      " (Axial Displacement of Feed Aperture from Focus, in) show ",
      "/Symbol findfont 18 scalefont setfont ( l) show ",
      "/Helvetica-Bold findfont", "18 scalefont", "setfont", "gsave",
      " -10 mm 22 mm moveto ", "90 rotate", " (Parabolic Dish Efficiency %) show ",
      "grestore", "grestore"};
  // The curve's moveto is at + 4 and its 101 linetos fill + 5 to + 105, so the stroke that opens
  // the tail is at + 106.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + curve + 106, lines.end()), tail);
}

}  // namespace
