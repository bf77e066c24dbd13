// Whole runs of the built program with piped answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const char* const E_PLANE =
    "# E-plane, a few points\n"
    "0 0 0\n10 0.4 -2\n20 1.6 -8\n30 3.5 -18\n45 7.5 -40\n60 13 -70\n"
    "90 22 -120\n120 28 -150\n180 30 -170\n";
const char* const H_PLANE =
    "# H-plane\n"
    "0 0 0\n10 0.3 -3\n20 1.2 -11\n30 2.8 -24\n45 6.0 -52\n60 10.5 -88\n"
    "90 19 -140\n120 26 -160\n180 30 -175\n";

const char* const PLOT_PROMPT =
    "\nEnter desired plot type:\n\n"
    "    E for dish Efficiency with specified phase center \n"
    "    P to find Phase center by plotting axial displacement error\n"
    " or Q to quit >> ";
const char* const DONE = "\n\n Use Ghostscript to view or print output file.\n";

class WholeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("e.txt", E_PLANE);
    dir.write("h.txt", H_PLANE);
  }
  run_result run(const std::vector<std::string>& args, const std::string& answers) {
    return run_program(dir, args, answers);
  }
  /// Checks that a finished page is whole: trailer, balanced graphics state,
  /// and that Ghostscript renders it.
  void expect_whole_page(const std::string& name) {
    const std::string text = read_file(dir.path(name));
    ASSERT_FALSE(text.empty()) << name;
    const std::vector<std::string> lines = split_lines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "restore");
    EXPECT_EQ(lines[lines.size() - 2], "showpage");
    EXPECT_EQ(lines[lines.size() - 1], "%%EOF");
    EXPECT_EQ(count_lines(text, "gsave"), count_lines(text, "grestore")) << name;
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    if (have_ghostscript()) {
      EXPECT_EQ(render_errors(dir.path(name)), "") << name;
      EXPECT_EQ(outside_bounding_box(dir.path(name)), "") << name;
    } else {
      render_skipped = true;
    }
  }
  void TearDown() override {
    if (!render_skipped) return;
    if (std::getenv("CI")) FAIL() << "Ghostscript (gs) is missing in CI";
    GTEST_SKIP() << "Ghostscript (gs) not installed: pages checked but not rendered";
  }
  /// Number of times `piece` occurs in `text`.
  static int occurrences(const std::string& text, const std::string& piece) {
    int count = 0;
    for (auto at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
      ++count;
    }
    return count;
  }

  temp_dir dir;
  bool render_skipped = false;
};

TEST_F(WholeRun, ThreeArgumentsBothModes) {
  REQUIRE_GHOSTSCRIPT();
  const run_result r =
      run({"e.txt", "h.txt", "first.eps"},
          "P\n20\n1.5\nE\nFirst page\nY\n-0.1\nP\nsecond.eps\nSecond (sweep)\nS\n120\n2\nQ\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "3 files specified \n");
  expect_whole_page("first.eps");
  expect_whole_page("second.eps");
  // Only the second request asks for its file; each asks title and colour.
  EXPECT_EQ(occurrences(r.out, "Output file (should be .EPS ): "), 1);
  EXPECT_EQ(occurrences(r.out, "\n Title line for output graph: "), 2);
  EXPECT_EQ(occurrences(r.out, "\n Plot in color (Y or N)? "), 2);
  EXPECT_EQ(occurrences(r.out, "  Half   f/D       Edge"), 2);
  EXPECT_EQ(occurrences(r.out, DONE), 2);
  EXPECT_EQ(occurrences(r.out, PLOT_PROMPT), 3);
  EXPECT_NE(r.out.find("\nPlot dish efficiency for specified phase center\n\n"
                       "Enter desired phase center shift in wavelengths: "),
            std::string::npos);
  EXPECT_NE(r.out.find("\nPlot axial feed displacement error to find phase center\n"
                       "Enter illumination full angle in degrees: "
                       "Enter maximum feed shift in whole wavelengths: " +
                       std::string(DONE)),
            std::string::npos);
  const std::string first = read_file(dir.path("first.eps"));
  EXPECT_NE(first.find("(specified) show\n"), std::string::npos);
  EXPECT_NE(first.find(" (Phase Center = 0.1) show\n"), std::string::npos);
  EXPECT_NE(first.find("%%Title: (First page) \n"), std::string::npos);
  const std::string second = read_file(dir.path("second.eps"));
  EXPECT_NE(second.find("(estimated) show\n"), std::string::npos);
  EXPECT_NE(second.find("%%Title: (Second \\(sweep\\)) \n"), std::string::npos);
  EXPECT_NE(second.find("(MAX Possible Efficiency with Phase error for f/D = 0.433) show"),
            std::string::npos);  // 1 / (4 tan 30)
  // S: the pattern curves, the two phase curves and the sweep curve.
  EXPECT_EQ(count_lines(second, "3 setlinewidth"), 4);
  // The sweep for M = 2 steps from -2 to 2 by 0.04 wavelengths, 35 mm to
  // the wavelength: curve points 1.4 mm apart from 0 to 140.
  const std::vector<std::string> lines = split_lines(second);
  size_t curve = 0;
  while (curve < lines.size() && lines[curve] != "%start efficiency curve with axial shift error") {
    ++curve;
  }
  ASSERT_LT(curve + 106, lines.size());
  EXPECT_EQ(lines[curve + 4].substr(0, 5), "0 mm ");
  for (int s = 0; s <= 100; ++s) {
    std::ostringstream x;
    x << 1.4 * s << " mm ";
    EXPECT_EQ(lines[curve + 5 + s].substr(0, x.str().size()), x.str()) << s;
  }
}

TEST_F(WholeRun, ModePTableIsForTheEstimatedPhaseCentre) {
  // Phases of zero put the estimate at exactly 0: after an E request at a
  // shift of 3 wavelengths, the P table is the table of shift 0.
  dir.write("e0.txt", "0 0 0\n30 3 0\n60 10 0\n90 20 0\n180 30 0\n");
  dir.write("h0.txt", "0 0 0\n30 2 0\n60 8 0\n90 18 0\n180 30 0\n");
  const run_result e_then_p =
      run({"e0.txt", "h0.txt"}, "P\n20\n0\nE\na.eps\n\nN\n3\nP\nb.eps\n\nN\n60\n1\nQ\n");
  const run_result e_at_zero = run({"e0.txt", "h0.txt"}, "P\n20\n0\nE\nc.eps\n\nN\n0\nQ\n");
  ASSERT_EQ(e_then_p.status, 0) << e_then_p.err;
  ASSERT_EQ(e_at_zero.status, 0) << e_at_zero.err;
  EXPECT_NE(e_then_p.out.find(" E-plane estimated phase center is 0.000 wavelengths"),
            std::string::npos);
  const auto table_at = [](const std::string& out, int n) {
    size_t at = 0;
    for (int i = 0; i <= n; ++i) at = out.find("  Half   f/D", at + 1);
    return out.substr(at, out.find("  90 ", at) - at);
  };
  EXPECT_NE(table_at(e_then_p.out, 0), table_at(e_at_zero.out, 0));
  EXPECT_EQ(table_at(e_then_p.out, 1), table_at(e_at_zero.out, 0));
}

// A feed whose phase centre lies 0.25 wavelengths inside it, with a phase
// of 40 degrees at boresight in one plane and -25 in the other: mode P draws
// and tabulates at that estimate, as an E request at -0.25 does.
TEST_F(WholeRun, ModePUsesTheEstimateOfAFeedWithBoresightPhase) {
  const double pi = std::acos(-1.0);
  std::string e = "# phase centre 0.25 inside\n", h = e;
  for (int a = 0; a <= 180; ++a) {
    const double c = std::cos(a * pi / 180);
    const double path = -0.25 * 360 * (1 - c);
    char line[80];
    std::snprintf(line, sizeof line, "%d %.6f %.6f\n", a, a <= 90 ? -20 * std::log10(std::max(c, 0.01)) : 40.0, 40 + path);
    e += line;
    std::snprintf(line, sizeof line, "%d %.6f %.6f\n", a, a <= 90 ? -15 * std::log10(std::max(c, 0.01)) : 30.0, -25 + path);
    h += line;
  }
  dir.write("ep.txt", e);
  dir.write("hp.txt", h);
  const run_result p = run({"ep.txt", "hp.txt"}, "P\n20\n0\nP\np.eps\n\nN\n120\n1\nQ\n");
  const run_result at = run({"ep.txt", "hp.txt"}, "P\n20\n0\nE\ne.eps\n\nN\n-0.25\nQ\n");
  const run_result at_zero = run({"ep.txt", "hp.txt"}, "P\n20\n0\nE\nz.eps\n\nN\n0\nQ\n");
  ASSERT_EQ(p.status, 0) << p.err;
  ASSERT_EQ(at.status, 0) << at.err;
  EXPECT_NE(p.out.find(" E-plane estimated phase center is -0.250 wavelengths"), std::string::npos);
  EXPECT_NE(p.out.find(" H-plane estimated phase center is -0.250 wavelengths"), std::string::npos);
  const auto table = [](const std::string& out) {
    const size_t from = out.find("  Half   f/D");
    return out.substr(from, out.find("  90 ", from) - from);
  };
  EXPECT_EQ(table(p.out), table(at.out));
  EXPECT_NE(table(p.out), table(at_zero.out));
  const std::string page = read_file(dir.path("p.eps"));
  EXPECT_NE(page.find(" (Phase Center = 0.25) show\n"), std::string::npos);
  EXPECT_NE(page.find(" ( inside aperture) show\n"), std::string::npos);
}

TEST_F(WholeRun, NoArgumentsAsksForEveryName) {
  const run_result r = run({}, "N\n20\n1\ne.txt\nh.txt\nE\nout.eps\nt\nY\n0\nQ\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "0 files specified \n");
  EXPECT_NE(r.out.find("Input file for E-plane pattern: "), std::string::npos);
  EXPECT_NE(r.out.find("\n\nInput file for H-plane pattern: "), std::string::npos);
  EXPECT_NE(r.out.find("\nOutput file (should be .EPS ): "), std::string::npos);
  expect_whole_page("out.eps");
}

TEST_F(WholeRun, OneArgumentNamesTheEPlaneOnly) {
  const run_result r = run({"e.txt"}, "P\n20\n1\nh.txt\nq\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "1 files specified \n");
  EXPECT_EQ(r.out.find("Input file for E-plane pattern: "), std::string::npos);
  EXPECT_NE(r.out.find("Input file for H-plane pattern: "), std::string::npos);
}

TEST_F(WholeRun, QuitAtOnceCreatesNothing) {
  for (const char* quit : {"Q\n", "q\n", ""}) {  // end of input acts as Q
    const run_result r = run({"e.txt", "h.txt", "never.eps"}, std::string("P\n20\n1\n") + quit);
    EXPECT_EQ(r.status, 0) << quit << r.err;
    EXPECT_FALSE(file_exists(dir.path("never.eps"))) << quit;
    EXPECT_EQ(r.out.substr(r.out.size() - std::string(PLOT_PROMPT).size()), PLOT_PROMPT);
  }
}

TEST_F(WholeRun, LowerCaseAnswersAndAnswersFileWithoutQ) {
  const run_result r =
      run({"e.txt", "h.txt", "low.eps"}, "n\n20\n1\ne\ntitle\ny\n0.2\np\nlow2.eps\n\ns\n90\n3\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expect_whole_page("low.eps");
  expect_whole_page("low2.eps");
  EXPECT_NE(read_file(dir.path("low.eps")).find("\n1 0 0  setrgbcolor\n"), std::string::npos);
}

struct colour_run {
  const char* answers;  // colour answers of two requests
  int colour_lines;     // uncommented "1 0 0 setrgbcolor" lines of page 2
  int wide_lines;       // "3 setlinewidth" lines of page 2
};

void PrintTo(const colour_run& c, std::ostream* os) { *os << c.answers; }

class ColourRun : public WholeRun, public ::testing::WithParamInterface<colour_run> {};

TEST_P(ColourRun, KeepsOrChangesTheChoiceFromRequestToRequest) {
  const std::string colours = GetParam().answers;
  const run_result r = run({"e.txt", "h.txt", "one.eps"},
                           "P\n20\n1\nE\nt\n" + colours.substr(0, colours.find(' ')) +
                               "\n0\nE\ntwo.eps\nt\n" + colours.substr(colours.find(' ') + 1) +
                               "\n0\nQ\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expect_whole_page("one.eps");
  expect_whole_page("two.eps");
  const std::string page = read_file(dir.path("two.eps"));
  // Colour: the phase curve and the two efficiency curves are red.
  EXPECT_EQ(count_lines(page, "1 0 0 setrgbcolor"), GetParam().colour_lines);
  EXPECT_EQ(count_lines(page, "3 setlinewidth"), GetParam().wide_lines);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ColourRun,
    ::testing::Values(colour_run{"Y N", 0, 0}, colour_run{"N y", 3, 0},
                      colour_run{"s x", 3, 5}, colour_run{"S n", 0, 0},
                      colour_run{"Y _", 3, 0}, colour_run{"x x", 0, 0}));

// Later requests reuse the text of the polar plot while the patterns and the
// colour answers stay the same: a page must not depend on the requests
// before it, whatever their colour answers or modes were.
TEST_F(WholeRun, APageIsTheSameAfterOtherRequests) {
  const std::string setup = "P\n20\n1\n";
  const std::string last = "E\nlast.eps\nt\nY\n0.1\n";
  for (const std::string before :
       {"E\na.eps\nt\nN\n0.1\n", "E\na.eps\nt\nY\n0.1\nP\nb.eps\nt\nS\n90\n2\n",
        "P\na.eps\nt\nY\n90\n2\nE\nb.eps\nt\nY\n0.1\n"}) {
    ASSERT_EQ(run({"e.txt", "h.txt"}, setup + before + last + "Q\n").status, 0);
    const std::string after_others = read_file(dir.path("last.eps"));
    ASSERT_EQ(run({"e.txt", "h.txt"}, setup + last + "Q\n").status, 0);
    EXPECT_EQ(after_others, read_file(dir.path("last.eps"))) << before;
  }
}

TEST_F(WholeRun, AnswersFileWithCarriageReturns) {
  const run_result r = run({"e.txt", "h.txt"},
                           "N\r\n20\r\n1\r\n\r\nE\r\ncr.eps\r\nTitle\r\nY\r\n0.5\r\nQ\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expect_whole_page("cr.eps");
  const std::string page = read_file(dir.path("cr.eps"));
  EXPECT_NE(page.find("%%Title: (Title) \n"), std::string::npos);
  EXPECT_NE(page.find("\n1 0 0  setrgbcolor\n"), std::string::npos);
  EXPECT_NE(page.find(" (Phase Center = 0.5) show\n"), std::string::npos);
}

TEST_F(WholeRun, OtherPlotAnswersAreRefusedBeforeAFileIsNamed) {
  // "X" and a blank line are refused; the empty line does not swallow "E".
  const run_result r = run({"e.txt", "h.txt", "out.eps"}, "P\n20\n1\nXYZ\n\nE\nt\nN\n0\nQ\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(occurrences(r.out, PLOT_PROMPT), 4);
  EXPECT_EQ(occurrences(r.out, "Title line for output graph"), 1);
  expect_whole_page("out.eps");
}

// Answers from a file are not asked again: a refused one would shift every
// later answer by one, so the run ends there, with its line and a message.
TEST_F(WholeRun, ARefusedAnswerEndsAScriptedRun) {
  struct refused {
    const char* answers;
    const char* answer;    // the refused answer, as quoted
    const char* expected;  // the line that says what is expected
    const char* question;
  };
  const refused cases[] = {
      {"P\n0\n1\nQ\n", "0", "The dish diameter must be a number above 0.",
       "Enter dish diameter in wavelengths"},
      {"P\n10m\n1\nQ\n", "10m", "The dish diameter must be a number above 0.",
       "Enter dish diameter in wavelengths"},
      {"P\n20\n12,97\nQ\n", "12,97",
       "The feed diameter must be a number, 0 or more. A decimal comma is not read: write the"
       " number with a point.",
       "Enter feed (or feed support, if larger) diameter in wavelengths"},
      {"P\n20\n1\nE\nt\nN\nabout 1\n0\nQ\n", "about 1",
       "The shift must be a number of wavelengths, at most 1e300 either way.",
       "Enter desired phase center shift in wavelengths"},
      {"P\n20\n1\nP\nt\nN\n400\n120\n1\nQ\n", "400",
       "The full angle must be a number of degrees above 0 and at most 360.",
       "Enter illumination full angle in degrees"},
      {"P\n20\n1\nP\nt\nN\n120\n1.5\n1\nQ\n", "1.5",
       "The largest shift must be a whole number of wavelengths, 1 or more.",
       "Enter maximum feed shift in whole wavelengths"},
  };
  for (const refused& c : cases) {
    SCOPED_TRACE(c.answers);
    const run_result r = run({"e.txt", "h.txt", "p.eps"}, c.answers);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(std::string(":  \"") + c.answer + "\": " + c.expected + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find(std::string("the answer \"") + c.answer + "\" to \"" + c.question +
                         "\" was refused"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find(DONE), std::string::npos);
    EXPECT_FALSE(file_exists(dir.path("p.eps")));
  }
}

// A number with a zero fraction is a whole number; a number runs up to a
// blank or the line end.
TEST_F(WholeRun, WholeNumbersWithAFractionOfZeroAndNumbersBeforeBlanks) {
  const run_result r = run({"e.txt", "h.txt", "p.eps"}, "P\n20  \n1e0\nP\nt\nN\n120\n2.0\nP\nq.eps\nt\nN\n120 \n1e1\nQ\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expect_whole_page("p.eps");
  expect_whole_page("q.eps");
  EXPECT_NE(read_file(dir.path("p.eps")).find("\n(-2) show \n"), std::string::npos);
  EXPECT_NE(read_file(dir.path("q.eps")).find("\n(-10) show \n"), std::string::npos);
  EXPECT_NE(read_file(dir.path("p.eps")).find(" (Feed diameter = 1) show"), std::string::npos);
}

TEST_F(WholeRun, EndOfInputAtANumberPromptEndsWithStatusOne) {
  for (const char* answers : {"P\n20\n", "P\n20\n1\nE\nt\nN\n", "P\n20\n1\nP\nt\nN\n100\n"}) {
    const run_result r = run({"e.txt", "h.txt", "x.eps"}, answers);
    EXPECT_EQ(r.status, 1) << answers;
    EXPECT_NE(r.err.find("standard input ended"), std::string::npos) << r.err;
  }
  const run_result name = run({}, "P\n20\n1\n");
  EXPECT_EQ(name.status, 1);
  EXPECT_NE(name.err.find("Input file for E-plane pattern"), std::string::npos);
}

TEST_F(WholeRun, OutputNamingAPatternFileIsRefused) {
  std::filesystem::create_symlink("h.txt", dir.path("link.txt"));
  // As the third argument: before the first question, like a long name.
  const run_result argument = run({"e.txt", "h.txt", "./e.txt"}, "P\n20\n1\nE\nt\nN\n0\nQ\n");
  EXPECT_EQ(argument.status, 1);
  EXPECT_EQ(argument.out, "");
  EXPECT_NE(argument.err.find("\"./e.txt\" is one of the pattern files"), std::string::npos)
      << argument.err;
  // As an answer from a file: the run ends rather than take the title for
  // another name.
  const run_result answer = run({"e.txt", "h.txt"}, "P\n20\n1\nE\nlink.txt\ngood.eps\nt\nN\n0\nQ\n");
  EXPECT_EQ(answer.status, 1);
  EXPECT_EQ(occurrences(answer.out, "link.txt is a pattern file of this run"), 1);
  // The SVG copy of the page would land on a pattern file: refused too.
  dir.write("feed.svg", E_PLANE);
  const run_result svg = run({"--svg", "feed.svg", "h.txt", "feed.eps"}, "P\n20\n1\nE\nt\nN\n0\nQ\n");
  EXPECT_EQ(svg.status, 1);
  EXPECT_NE(svg.err.find("\"feed.svg\" is one of the pattern files"), std::string::npos) << svg.err;
  EXPECT_EQ(read_file(dir.path("feed.svg")), E_PLANE);
  EXPECT_FALSE(file_exists(dir.path("feed.eps")));
  // The run ends here: it asks for no other name.
  EXPECT_EQ(answer.out.find("Please give another name"), std::string::npos) << answer.out;
  EXPECT_NE(answer.err.find("\"link.txt\" is a pattern file of this run"), std::string::npos)
      << answer.err;
  EXPECT_FALSE(file_exists(dir.path("good.eps")));
  EXPECT_EQ(read_file(dir.path("e.txt")), E_PLANE);
  EXPECT_EQ(read_file(dir.path("h.txt")), H_PLANE);
}

TEST_F(WholeRun, ArgumentsLongOrSurplus) {
  // 49 characters are taken.
  const std::string longest = std::string(43, 'e') + "_e.txt";
  dir.write(longest, E_PLANE);
  const run_result taken = run({longest, "h.txt"}, "P\n20\n1\nQ\n");
  EXPECT_EQ(taken.status, 0) << taken.err;
  const std::string long_name(50, 'a');
  const run_result too_long = run({"e.txt", long_name}, "P\n20\n1\nQ\n");
  EXPECT_EQ(too_long.status, 1);
  EXPECT_EQ(too_long.out, "");
  EXPECT_NE(too_long.err.find("longer than 49 characters"), std::string::npos);

  const run_result surplus = run({"e.txt", "h.txt", "one.eps", "two.eps", "three.eps"},
                                 "P\n20\n1\nE\nt\nN\n0\nE\nnext.eps\nt\nN\n0\nQ\n");
  EXPECT_EQ(surplus.status, 0) << surplus.err;
  EXPECT_EQ(occurrences(surplus.err, "ignored"), 1);
  EXPECT_EQ(surplus.err.substr(0, 19), "5 files specified \n");
  EXPECT_EQ(occurrences(surplus.out, "Output file (should be .EPS ): "), 1);
  expect_whole_page("one.eps");
  expect_whole_page("next.eps");
  EXPECT_FALSE(file_exists(dir.path("two.eps")));
}

TEST_F(WholeRun, FilesThatCannotBeUsed) {
  const run_result missing = run({"missing.txt", "h.txt"}, "P\n20\n1\nQ\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out.substr(missing.out.size() - 25), "Cannot open input file. \n");
  const run_result folder = run({".", "h.txt"}, "P\n20\n1\nQ\n");
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.out.substr(folder.out.size() - 25), "Cannot open input file. \n");

  dir.write("bad.txt", "0 0 0\n10 2 x\n");
  const run_result bad = run({"e.txt", "bad.txt"}, "P\n20\n1\nQ\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.txt: line 2: a data line needs three finite numbers"),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(bad.out.find("edge taper"), std::string::npos);

  dir.write("steep.txt", "0 0 0\n10 30 0\n");  // falls through zero at 10 deg
  const run_result steep = run({"steep.txt", "h.txt"}, "P\n20\n1\nQ\n");
  EXPECT_EQ(steep.status, 1);
  EXPECT_NE(steep.err.find(" Bogus interpolation at 12degrees\n"), std::string::npos) << steep.err;

  const run_result no_dir = run({"e.txt", "h.txt", "no/dir/out.eps"}, "P\n20\n1\nE\n");
  EXPECT_EQ(no_dir.status, 1);
  EXPECT_EQ(no_dir.out.substr(no_dir.out.size() - 26), "Cannot open output file. \n");
}

TEST_F(WholeRun, HelpAndVersion) {
  const run_result help = run({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.substr(0, 15), "Usage: parabeff");
  const run_result version = run({"e.txt", "--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "parabeff 1.1\n");
  EXPECT_EQ(version.err, "");
}

// Files that say where their phases come from: the answer still rules,
// and a warning on standard error names both files when it contradicts
// them; standard output is what the same files give without the warning.
TEST_F(WholeRun, AnAnswerAgainstWhatBothFilesSayIsWarnedOf) {
  const std::string nec = "# NEC-2 phase sign: answer N to the first question\n";
  const std::string physical = "# Physical Optics phase sign: answer P\n";
  dir.write("ne.txt", nec + E_PLANE);
  dir.write("nh.txt", nec + H_PLANE);
  dir.write("pe.txt", physical + E_PLANE);
  struct sign_case {
    std::string e, h, answer;
    bool warned;
  };
  for (const sign_case& c : {sign_case{"ne.txt", "nh.txt", "P", true},
                             sign_case{"ne.txt", "nh.txt", "N", false},
                             sign_case{"ne.txt", "h.txt", "P", false},
                             sign_case{"pe.txt", "h.txt", "N", false},
                             sign_case{"e.txt", "h.txt", "N", false}}) {
    SCOPED_TRACE(c.e + " " + c.h + " " + c.answer);
    const run_result r = run({c.e, c.h, "w.eps"}, c.answer + "\n20\n1\nQ\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string warning = "parabeff: warning: " + c.e + " and " + c.h +
                                " say they hold NEC-2 phases, but the first answer was P";
    EXPECT_EQ(r.err.find(warning) != std::string::npos, c.warned) << r.err;
  }
  const run_result both = run({"pe.txt", "pe.txt", "w.eps"}, "N\n20\n1\nQ\n");
  EXPECT_NE(both.err.find("say they hold physical-optics phases, but the first answer was N"),
            std::string::npos) << both.err;
}

// An empty output name is refused as soon as it is given, before the
// title is asked for.
TEST_F(WholeRun, AnEmptyOutputNameIsRefusedAtOnce) {
  const run_result r = run({"e.txt", "h.txt", ""}, "P\n20\n1\nE\nt\nN\n0\nQ\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Cannot open output file. \n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Title line for output graph"), std::string::npos) << r.out;
}

// NEC-2 output given as a pattern file: the reader's own message, then the
// program that converts it.
TEST_F(WholeRun, NecOutputAsAPatternFileNamesTheConverter) {
  dir.write("model.out",
            "\n                              |  NUMERICAL ELECTROMAGNETICS CODE (nec2c) |\n" +
                std::string(100, ' ') + "x\n");
  const run_result r = run({"model.out", "h.txt", "p.eps"}, "P\n20\n1\nQ\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("model.out: line 3: the line is longer than 80 characters\n"
                       "parabeff: model.out looks like NEC-2 output, not a pattern file:"
                       " parabeff-nec turns it into the E-plane and H-plane pattern files\n"),
            std::string::npos)
      << r.err;
  const run_result plain = run({"e.txt", "h.txt", "p.eps"}, "P\n20\n1\nQ\n");
  EXPECT_EQ(plain.err.find("NEC-2"), std::string::npos) << plain.err;
}

// A title too wide for the page is set smaller until it fits; one that
// fits keeps the size of every page.
TEST_F(WholeRun, ATitleTooWideForThePageIsSetSmaller) {
  const std::string wide(80, 'W');
  const run_result r = run({"e.txt", "h.txt", "wide.eps"}, "P\n20\n1\nE\n" + wide + "\nN\n0\nQ\n");
  ASSERT_EQ(r.status, 0) << r.err;
  expect_whole_page("wide.eps");
  const std::string page = read_file(dir.path("wide.eps"));
  // 80 W of 1000 thousandths: 6 points is the largest size within 540.
  EXPECT_NE(page.find("/Times-Bold findfont\n6 scalefont\nsetfont\n (" + wide + ") stringwidth"),
            std::string::npos);
  const run_result narrow = run({"e.txt", "h.txt", "narrow.eps"}, "P\n20\n1\nE\nA feed\nN\n0\nQ\n");
  ASSERT_EQ(narrow.status, 0) << narrow.err;
  EXPECT_NE(read_file(dir.path("narrow.eps"))
                .find("/Times-Bold findfont\n18 scalefont\nsetfont\n (A feed) stringwidth"),
            std::string::npos);
}

}  // namespace
