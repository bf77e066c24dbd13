/*
 * Checks the text of the EPS plot pages, from the rounding of one number up to a page's header and
 * trailer. Points given to an eps_page become "mm" coordinates that reach a string stream, a
 * page_file or a failing sink when finish is called, so the tests call finish before they read the
 * output or close the file. The header tests go through header_for, which feeds console answers to
 * an analysis_record and splits the page it wrote into lines. Tests that lower a process limit or
 * end the run do so in a child process, and the parent then checks its exit code.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plot/eps_page.h"
#include "plot/eps_primitives.h"
#include "run/analysis_record.h"
#include "run/page_file.h"
#include "test_support.h"

namespace {

using ::testing::ExitedWithCode;

// One row of the rounding table: the value, the significant digits asked for, and the exact text
// expected.
struct number_case {
  double value;
  int digits;
  const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup and prints it for a failing row
// instead of the struct's raw bytes.
void PrintTo(const number_case& c, std::ostream* os) {
  *os << c.value << " with " << c.digits;
}

class EpsNumber : public ::testing::TestWithParam<number_case> {};

TEST_P(EpsNumber, IsGeneralNotationWithNSignificantDigits) {
  EXPECT_EQ(general_text(GetParam().value, GetParam().digits), GetParam().text);
}

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
const double INFINITE = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, EpsNumber,
    ::testing::Values(number_case{30, 6, "30"}, number_case{7.5, 6, "7.5"},
                      number_case{2e6, 6, "2e+06"}, number_case{20, 3, "20"},
                      number_case{0.5, 3, "0.5"}, number_case{1500, 3, "1.5e+03"},
                      number_case{37.0 / 3, 3, "12.3"},
                      number_case{28.0 / 3, 4, "9.333"},
                      number_case{-3.94e-9, 4, "-3.94e-09"},
                      number_case{0.0001, 4, "0.0001"},
                      number_case{0.00001234, 4, "1.234e-05"},
                      number_case{-100, 2, "-1e+02"},
                      number_case{-0.5, 2, "-0.5"},
                      number_case{NOT_A_NUMBER, 4, "0"},
                      number_case{INFINITE, 6, "0"},
                      number_case{-INFINITE, 3, "0"}));

// Each opening appends to what the page holds, and a page object on a
// fresh opening starts again with six digits.
TEST(PageFile, EachOpeningAppendsAndStartsWithSixDigits) {
  temp_dir dir;
  const std::string path = dir.path("a.eps");
  for (int opening = 0; opening < 2; ++opening) {
    page_file file(path);
    ASSERT_TRUE(file.is_open());
    eps_page page(file);
    // Only the first page lowers the digits, so its 1.23456789 reads 1.2. The second page reads
    // 1.23457, which shows that the setting does not carry over through the file.
    if (opening == 0) page.digits(2);
    page.move_to({1.23456789, 0});
    page.finish();
    EXPECT_EQ(file.close(), 0);
  }
  EXPECT_EQ(read_file(path), "1.2 mm 0 mm moveto\n1.23457 mm 0 mm moveto\n");
}

// The first failure of an opening is kept with the system's error number:
// a folder that does not exist, a full device.
TEST(PageFile, TheFirstFailureIsKeptWithItsErrorNumber) {
  temp_dir dir;
  page_file missing(dir.path("no/such/folder.eps"));
  EXPECT_FALSE(missing.is_open());
  // Writing after a failed opening must be harmless and must not replace ENOENT, the error that
  // close then returns.
  missing.write("lost", 4);
  EXPECT_EQ(missing.close(), ENOENT);

  // On Linux /dev/full opens normally and refuses the data with ENOSPC, so the failure comes from
  // writing and not from opening.
  page_file full("/dev/full");
  ASSERT_TRUE(full.is_open());
  const std::string text(100000, 'x');
  full.write(text.data(), text.size());
  full.write("y", 1);
  EXPECT_EQ(full.close(), ENOSPC);
  // A second close reports the same kept error again, not success or a new error for a file
  // already closed.
  EXPECT_EQ(full.close(), ENOSPC);
}

// A write cut short (here by a file-size limit, in a child process) is
// carried on, and what stops it is the failure kept.
TEST(PageFile, AWriteCutShortIsCarriedOnToItsFailure) {
  temp_dir dir;
  const std::string path = dir.path("limited.eps");
  // SIGXFSZ is ignored because its default action would kill the child before write could return
  // EFBIG. The limit applies to a whole process, hence the child. Of the 3000 bytes 2048 fit, the
  // attempt to write the remaining 952 fails, and close's error number becomes the exit status.
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 2048;
        setrlimit(RLIMIT_FSIZE, &limit);
        page_file file(path);
        const std::string text(3000, 'x');
        file.write(text.data(), text.size());
        std::exit(file.close());
      },
      ExitedWithCode(EFBIG), "");
  // The part that fitted stays in the file, so the parent finds exactly the limit's 2048 bytes.
  EXPECT_EQ(read_file(path).size(), 2048u);
}

// A page is written by its finish alone. One that an exception abandons
// (memory used up as it is drawn) writes nothing as it is dropped: writing
// then could throw again, inside a destructor, and end the process.
TEST(EpsPage, AnAbandonedPageWritesNothing) {
  struct failing_sink : text_sink {
    int writes = 0;
    void write(const char*, size_t) override {
      // Counted before the throw, so an attempted write shows in the count even if its exception
      // is swallowed on the way.
      ++writes;
      throw std::bad_alloc();
    }
  } sink;
  bool caught = false;
  try {
    eps_page page(sink);
    page.move_to({1, 2});
    page.line_to({3, 4}, true);
    // Unwinding destroys the page before the handler runs, and it does so with two drawing
    // operations still pending.
    throw std::runtime_error("the drawing ran out of memory");
  } catch (const std::runtime_error&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(sink.writes, 0);
  // Not finished: nothing.
  std::ostringstream out;
  {
    // The inner block ends the page's life before the stream is read, so anything its destructor
    // wrote would show.
    eps_page page(out);
    page.move_to({1, 2});
  }
  EXPECT_EQ(out.str(), "");
}

TEST(EpsPoint, MovetoAndLinetoTexts) {
  std::ostringstream out;
  eps_page page(out);
  page.move_to({30, 0});
  // The digits apply to the points that follow: 22.49999 rounds to 22.5 with four.
  page.digits(4);
  page.line_to({-1.3113e-06, 22.49999}, true);
  page.line_to({1, 2});
  page.finish();
  EXPECT_EQ(out.str(),
            "30 mm 0 mm moveto\n-1.311e-06 mm 22.5 mm lineto stroke\n1 mm 2 mm lineto\n");
}

TEST(EpsPoint, CoordinatesStayWithinWhatAViewerCanScale) {
  std::ostringstream out;
  eps_page page(out);
  // Coordinates are held to 1e30 in size, and one that is not a number becomes 0. Scaled by the
  // header's mm factor of 2.834646, 1e30 is still far below the single-precision limit of about
  // 3.4e38.
  page.move_to({1e40, -1e300});
  page.line_to({NOT_A_NUMBER, 1e30});
  page.finish();
  EXPECT_EQ(out.str(), "1e+30 mm -1e+30 mm moveto\n0 mm 1e+30 mm lineto\n");
}

// Pages that share a table of x texts write what pages without one write:
// values that fall into the same slot, the digits changing between
// writes of the same value, texts too long for a slot, both zeros, values
// off the page and not numbers, over several pages.
TEST(EpsPoint, XTextsTakenFromTheTableAreTheTextsWrittenAfresh) {
  std::vector<double> xs;
  // The 1500 entries hold only 700 different values, so each one comes round again after 700 steps
  // and can be found in the table.
  for (int i = 0; i < 1500; ++i) xs.push_back((i % 700) * 0.37 - 40.0 / 3);
  // The two zeros compare equal but print as 0 and -0, so a lookup that relied on == alone would
  // mix them up.
  const double odd[] = {0.0, -0.0, 1e40, -1e300, NOT_A_NUMBER, INFINITE,
                        -1.2345678901234567e-7, 123456789.0};
  for (double x : odd) {
    xs.push_back(x);
    xs.push_back(x);
  }
  const int digits[] = {6, 4, 17, 6, 1};
  // Declared outside the loop so that all five shared pages use it, and a later page meets texts
  // stored by earlier ones with other digits.
  x_text_table table;
  std::string with_table, without;
  for (int round = 0; round < 5; ++round) {
    std::ostringstream a, b;
    eps_page shared(a, &table), plain(b);
    for (size_t i = 0; i < xs.size(); ++i) {
      for (eps_page* p : {&shared, &plain}) {
        // The digits change at points 0, 500, 1000 and 1500, and each round starts one place
        // further on: round 0 uses 6, 4, 17, 6 and round 4 uses 1, 6, 4, 17. The same x is thus
        // asked for with different digits.
        if (i % 500 == 0) p->digits(digits[(round + i / 500) % 5]);
        p->line_to({xs[i], static_cast<double>(i)});
        // Reading the list backwards here interleaves distant values with the forward ones, so
        // consecutive lookups seldom follow the list's order.
        p->move_to({xs[xs.size() - 1 - i], 0.5});
      }
    }
    shared.finish();
    plain.finish();
    with_table += a.str();
    without += b.str();
  }
  EXPECT_EQ(with_table, without);
  // Equality alone would also hold if both pages lost the sign of negative zero, so its text is
  // looked for as well.
  EXPECT_NE(without.find("-0 mm 0.5 mm moveto"), std::string::npos);
}

/// Runs begin_plot_file on `answers` and returns the file's lines.
std::vector<std::string> header_for(analysis_record& record,
                                    const std::string& answers,
                                    std::string* unread = nullptr) {
  // In the answers the title is the second line and the colour the third; callers pass an empty
  // first line ahead of them. What the header left of the input goes to `unread`, when given.
  temp_dir dir;
  const std::string path = dir.path("page.eps");
  console_capture console(answers);
  must(record.begin_plot_file(path));
  if (unread) *unread = console.unread();
  return split_lines(read_file(path));
}

// Text in a PostScript string: the three characters that would end or
// bend it take a backslash, control characters (which could end a comment
// line and make the rest code) and DEL take their three octal digits, and
// every other byte, UTF-8 included, stays as it is.
TEST(PostScriptString, EscapesWhatWouldEndTheStringOrTheLine) {
  // A tab passes unchanged although it is a control character. The NUL case uses the count
  // constructor, because a string built from the literal "\0" would be empty.
  const std::pair<std::string, std::string> cases[] = {
      {"plain text 1.5", "plain text 1.5"},
      {"(a)\\b", "\\(a\\)\\\\b"},
      {"a\nb", "a\\012b"},
      {"\r", "\\015"},
      {std::string(1, '\0'), "\\000"},
      {"\x1b[2J", "\\033[2J"},
      {"\x7f", "\\177"},
      {"tab\there", "tab\there"},
      {"\xce\xbb \xc3\xa9", "\xce\xbb \xc3\xa9"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(postscript_string(text), escaped) << text;
}

TEST(PlotHeader, HasThe36LinesWithTheEscapedTitle) {
  analysis_record record;
  record.dish_diameter = 20;
  record.feed_diameter = 37.0 / 3;
  const std::vector<std::string> lines =
      header_for(record, "\nHorn (dual-mode) a\\b\nY\n");
  // The title is centred by PostScript itself: its start is 306 less half its width, so a title
  // 100 points wide starts at 256. The title must be escaped alike in the comment and in both
  // strings, or the measured width would not be that of the text shown.
  const std::vector<std::string> expected = {
      "%!PS-Adobe-3.0 EPSF-3.0",
      "%! PostScript ",
      "%%BoundingBox: 30 50 580 720",
      "%%Title: (Horn \\(dual-mode\\) a\\\\b) ",
      "%%Creator: FOCALFIT",
      "%%DocumentNeededResources: font Times-Bold Helvetica-Bold Symbol",
      "%%+ font Times-BoldItalic",
      "%%EndComments",
      "save",
      "/mm { 2.834646 mul } def",
      "/in { 72 mul } def",
      "/Times-Bold findfont",
      "18 scalefont",
      "setfont",
      " (Horn \\(dual-mode\\) a\\\\b) stringwidth pop",
      " 2 div neg 306 add 9.7 in moveto",
      " (Horn \\(dual-mode\\) a\\\\b) show ",
      "% spare lines for editing a lambda into title",
      "%/Symbol findfont 18 scalefont setfont (l) show ",
      "%/Times-Bold findfont 18 scalefont setfont ",
      " (Figure 18) stringwidth pop",
      " 2 div neg 306 add 9.3 in moveto",
      " () show ",
      " %(Figure X) show ",
      "/Times-Bold findfont",
      "12 scalefont",
      "setfont",
      "  0.95 in 6.5 in  moveto ",
      " (Dish diameter = 20) show",
      "/Symbol findfont 12 scalefont setfont ( l) show ",
      "/Times-Bold findfont",
      "12 scalefont",
      "setfont",
      "  2.6 in 6.5 in  moveto ",
      " (Feed diameter = 12.3) show",
      "/Symbol findfont 12 scalefont setfont ( l) show ",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(record.color_plot);
  EXPECT_FALSE(record.special_plot);
}

struct diameter_case {
  double dish;
  const char* line;
};

void PrintTo(const diameter_case& c, std::ostream* os) { *os << c.dish; }

class PlotHeaderDiameter : public ::testing::TestWithParam<diameter_case> {};

TEST_P(PlotHeaderDiameter, HasThreeSignificantDigits) {
  analysis_record record;
  record.dish_diameter = GetParam().dish;
  // Index 28, counted from zero, is the dish diameter's line, the 29th of the 36 in the full
  // header above.
  EXPECT_EQ(header_for(record, "\n\nN\n")[28], GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotHeaderDiameter,
    ::testing::Values(diameter_case{20, " (Dish diameter = 20) show"},
                      diameter_case{0.5, " (Dish diameter = 0.5) show"},
                      diameter_case{1500, " (Dish diameter = 1.5e+03) show"},
                      diameter_case{37.0 / 3, " (Dish diameter = 12.3) show"}));

// The answer typed, the two fields as they stand before it, and the values expected after it.
struct color_case {
  const char* answer_line;
  bool color_before, special_before;
  bool color, special;
};

void PrintTo(const color_case& c, std::ostream* os) {
  *os << '"' << c.answer_line << '"';
}

class ColourAnswer : public ::testing::TestWithParam<color_case> {};

TEST_P(ColourAnswer, SetsOrKeepsTheColourFields) {
  analysis_record record;
  // Set before the header is asked for, so that an answer which changes nothing can be told from
  // one that sets a field.
  record.color_plot = GetParam().color_before;
  record.special_plot = GetParam().special_before;
  header_for(record, std::string("\ntitle\n") + GetParam().answer_line + "\n");
  EXPECT_EQ(record.color_plot, GetParam().color);
  EXPECT_EQ(record.special_plot, GetParam().special);
}

// N clears both fields, Y sets colour and clears special, S sets both, in either case of the
// letter. Other answers keep what was there; a leading blank is not skipped, so " Y" counts as one
// of these.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourAnswer,
    ::testing::Values(color_case{"N", 1, 1, 0, 0}, color_case{"n", 1, 0, 0, 0},
                      color_case{"Y", 0, 0, 1, 0}, color_case{"y", 1, 1, 1, 0},
                      color_case{"S", 0, 0, 1, 1}, color_case{"s", 0, 0, 1, 1},
                      color_case{" Y", 0, 0, 0, 0}, color_case{"", 1, 1, 1, 1},
                      color_case{"x", 1, 0, 1, 0}));

TEST(PlotHeader, EmptyTitleLeavesEmptyParentheses) {
  analysis_record record;
  const std::vector<std::string> lines = header_for(record, "\n\nN\n");
  EXPECT_EQ(lines[3], "%%Title: () ");
  EXPECT_EQ(lines[14], " () stringwidth pop");
  EXPECT_EQ(lines[16], " () show ");
}

TEST(PlotHeader, LongTitlesAreCutAndTheColourComesAfterThem) {
  analysis_record record;
  const std::string title100(80, 'a');
  std::string unread;
  // Of the 100 characters typed the first 80 are kept and the 20 b's are thrown away up to the
  // line's end, so S is still read as the colour. Only that one character is taken, which leaves
  // its newline unread.
  std::vector<std::string> lines = header_for(
      record, "\n" + title100 + std::string(20, 'b') + "\nS\nrest\n", &unread);
  EXPECT_EQ(lines[3], "%%Title: (" + title100 + ") ");
  EXPECT_TRUE(record.special_plot);
  EXPECT_EQ(unread, "\nrest\n");

  // Past 161 characters the discard stops short: character 162 is the answer.
  analysis_record other;
  // 80 characters kept and 81 discarded make 161, so the Y is character 162 and is taken as the
  // colour answer, with the eight v's and the newline left over.
  const std::string title170 =
      std::string(80, 't') + std::string(81, 'u') + "Y" + std::string(8, 'v');
  header_for(other, "\n" + title170 + "\n", &unread);
  EXPECT_EQ(other.color_plot, 1);
  EXPECT_EQ(unread, std::string(8, 'v') + "\n");
}

// Input with CR LF line ends must give the same title and colour as plain newlines, and a stray
// carriage return or form feed inside the title goes too.
TEST(PlotHeader, CarriageReturnsAndFormFeedsInTheTitleAreDropped) {
  analysis_record record;
  const std::vector<std::string> lines =
      header_for(record, "\r\nHo\rr\fn\r\nY\r\n");
  EXPECT_EQ(lines[3], "%%Title: (Horn) ");
  EXPECT_EQ(lines[16], " (Horn) show ");
  EXPECT_TRUE(record.color_plot);
}

TEST(PlotHeader, AFileThatCannotBeCreatedEndsTheRun) {
  temp_dir dir;
  analysis_record record;
  // EXPECT_EXIT matches the child's standard error only, so the error buffer is saved before the
  // capture starts and cout is then pointed at it. The anchored pattern also requires the message
  // to be the whole output.
  EXPECT_EXIT(
      {
        std::streambuf* const real_err = std::cerr.rdbuf();
        console_capture console("\ntitle\nY\n");
        std::cout.rdbuf(real_err);
        end_on(record.begin_plot_file(dir.path("no/such/dir/page.eps")));
      },
      ExitedWithCode(1), "^Cannot open output file\\. \n$");
}

TEST(PlotTrailer, EndsTheFile) {
  temp_dir dir;
  const std::string path = dir.write("page.eps", "header\n");
  analysis_record record;
  // The trailer is appended to what the file already holds; its restore pairs with the save in the
  // header.
  record.end_plot_file(path);
  EXPECT_EQ(read_file(path), "header\nrestore\nshowpage\n%%EOF\n");
}

}  // namespace
