#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "pattern/pattern_file.h"
#include "run/analysis_record.h"
#include "test_support.h"

namespace {

using ::testing::ExitedWithCode;

// GoogleTest builds a new fixture for each test, so a test starts with an empty folder and a fresh
// record. That matters because the record carries state from one file to the next, such as
// files_read.
class PatternReader : public ::testing::Test {
 protected:
  /// Reads `text` as a pattern file and returns the listing.
  std::string read(const std::string& text) {
    const std::string path = dir.write("e.txt", text);
    // The capture has to exist before the reading starts, since the listing is printed while
    // read_pattern_file runs.
    console_capture console;
    must(record.read_pattern_file(path));
    return console.out();
  }
  /// Phases stored in degrees, back from radians.
  std::vector<double> stored_degrees() const {
    std::vector<double> degrees;
    for (int i = 0; i < record.point_count; ++i) {
      degrees.push_back(record.raw_phase[i] * DEG_PER_RAD);
    }
    return degrees;
  }

  temp_dir dir;
  analysis_record record;
};

// The columns are index, angle, dB, power ratio, phase in degrees and phase in radians. The dB
// value counts downwards from the maximum: 10 gives 10^(-10/10) = 0.1, and 3.0103 gives 0.5. The
// first angle has six decimals and later ones four, so the expected text differs between row 0 and
// the rest.
TEST_F(PatternReader, ListsRowsWithThePrecisionsThatCarryOver) {
  const std::string listing = read("0 0 0\n10 10 0\n20 3.0103 -45.5\n");
  EXPECT_EQ(listing,
            "0: 0.000000\t0.00\t1.0000\t0.000\t0.0000\n"
            "1: 10.0000\t10.00\t0.1000\t0.000\t0.0000\n"
            "2: 20.0000\t3.01\t0.5000\t-45.500\t-0.7941\n");
  EXPECT_EQ(record.point_count, 3);
  EXPECT_EQ(record.files_read, 1);
  EXPECT_DOUBLE_EQ(record.raw_power[1], 0.1);
  EXPECT_DOUBLE_EQ(record.raw_power[0], 1.0);
}

TEST_F(PatternReader, SecondFileRowsStartWithFourDecimals) {
  const std::string e = dir.write("e.txt", "0 0 0\n90 3 10\n");
  const std::string h = dir.write("h.txt", "# H\n0 0 0\n90 3 10\n");
  console_capture console;
  must(record.read_pattern_file(e));
  must(record.read_pattern_file(h));
  EXPECT_EQ(split_lines(console.out())[3],
            "0: 0.0000\t0.00\t1.0000\t0.000\t0.0000");
  EXPECT_EQ(record.files_read, 2);
}

// A line is data when its very first character is a digit. A leading space, sign, point or tab
// makes it a comment even if three numbers follow, which is why two points are counted here.
TEST_F(PatternReader, EchoesEveryKindOfCommentLine) {
  const std::string long79(79, 'x');
  const std::string long80 = "#" + std::string(79, 'y');
  const std::string listing = read(
      "# header\n"
      "\n"
      " 5 1 1\n"
      "-5 1 1\n"
      "+5 1 1\n"
      ".5 1 1\n"
      "\ttab\n"
      "0 0 0\n"
      "NEC output\n"
      "90 3 10\n" +
      long79 + "\n" + long80 + "\n");
  // Long comments are accepted up to 80 characters but echoed with just their first 78, so both
  // the 79 and the 80 character line come out shortened.
  EXPECT_EQ(listing,
            "# header\n\n 5 1 1\n-5 1 1\n+5 1 1\n.5 1 1\n\ttab\n"
            "0: 0.000000\t0.00\t1.0000\t0.000\t0.0000\n"
            "NEC output\n"
            "1: 90.0000\t3.00\t0.5012\t10.000\t0.1745\n" +
            long79.substr(0, 78) + "\n" + long80.substr(0, 78) + "\n");
  EXPECT_EQ(record.point_count, 2);
}

// A comment's control characters reach the terminal as '?': ESC would
// start an escape sequence, a bell or a backspace act. Tabs and UTF-8 text
// stay as they are; a C1 control is one '?' for both its UTF-8 bytes.
TEST_F(PatternReader, ShowsControlCharactersOfCommentsVisibly) {
  const std::string listing = read(std::string("# \x1b[2Jcleared\x07 \x08\x7f\n") +
                                   "#\ttab \xc3\xa9t\xc3\xa9 \xc2\x9b" "1m \x9b" "1m\n" +
                                   std::string("# nul \0 end\n", 12) + "0 0 0\n90 3 10\n");
  EXPECT_EQ(split_lines(listing)[0], "# ?[2Jcleared? ??");
  EXPECT_EQ(split_lines(listing)[1], "#\ttab \xc3\xa9t\xc3\xa9 ?1m ?1m");
  EXPECT_EQ(split_lines(listing)[2], "# nul ? end");
  EXPECT_EQ(record.point_count, 2);
}

// Comments are kept as far as a listing shows them: the first 1000, then
// one line saying that the rest are left out (where the first of them
// was); the points after them and the line numbers of a refusal are not
// affected.
TEST_F(PatternReader, KeepsTheFirstThousandCommentLines) {
  std::string text = "0 0 0\n";
  for (int i = 0; i < 5000; ++i) text += "# comment " + std::to_string(i) + "\n";
  text += "90 3 10\n";
  const std::vector<std::string> lines = split_lines(read(text));
  ASSERT_EQ(lines.size(), 1u + 1000 + 1 + 1);
  EXPECT_EQ(lines[1000], "# comment 999");
  EXPECT_EQ(lines[1001], COMMENTS_LEFT_OUT);
  EXPECT_EQ(lines[1002], "1: 90.0000\t3.00\t0.5012\t10.000\t0.1745");
  std::istringstream refused(text + "80 3 10\n");
  const pattern_reading reading = read_pattern(refused, 1);
  ASSERT_FALSE(reading.outcome.ok());
  EXPECT_EQ(reading.outcome.why().line, 5003);
  EXPECT_EQ(reading.listing.size(), 1u + 1001 + 1);
}

TEST_F(PatternReader, DropsCarriageReturnsBeforeLineEnds) {
  // This line is 80 characters without its carriage return and 81 with it. It is accepted, so the
  // carriage return does not count towards the limit.
  const std::string line80 = "#" + std::string(79, 'z');
  const std::string listing =
      read("# made elsewhere\r\n0 0 0\r\n" + line80 + "\r\n90 3 10\r\n# end\r");
  EXPECT_EQ(listing,
            "# made elsewhere\n0: 0.000000\t0.00\t1.0000\t0.000\t0.0000\n" +
                line80.substr(0, 78) + "\n" +
                "1: 90.0000\t3.00\t0.5012\t10.000\t0.1745\n# end\n");
}

struct unwrap_case {
  std::vector<double> phases;  // as read
  std::vector<double> stored;  // after unwrapping, degrees
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// unwrap_case. Failures then show the phases instead of raw bytes.
void PrintTo(const unwrap_case& c, std::ostream* os) {
  for (double phase : c.phases) *os << phase << ' ';
}

class Unwrapping : public PatternReader,
                   public ::testing::WithParamInterface<unwrap_case> {};

TEST_P(Unwrapping, StoresThePhaseWithoutJumps) {
  std::string text = "# comment lines between points take no part\n";
  // Angles are 0, 10, 20 and so on, to satisfy the rule that they increase. A comment follows each
  // point to show that it does not reset the phase being compared against.
  for (size_t i = 0; i < GetParam().phases.size(); ++i) {
    text += std::to_string(10 * i) + " 0 " +
            std::to_string(GetParam().phases[i]) + "\n# between\n";
  }
  read(text);
  const std::vector<double> stored = stored_degrees();
  ASSERT_EQ(stored.size(), GetParam().stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    // The tolerance absorbs the rounding of the trip from degrees to radians and back.
    EXPECT_NEAR(stored[i], GetParam().stored[i], 1e-9) << "point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unwrapping,
    ::testing::Values(unwrap_case{{170, -170}, {170, 190}},
                      unwrap_case{{0, 180.5}, {0, -179.5}},  // just past half a turn
                      unwrap_case{{0, -180.5}, {0, 179.5}},
                      unwrap_case{{-170, 170}, {-170, -190}},
                      unwrap_case{{0, 180}, {0, 180}},
                      unwrap_case{{0, -180}, {0, -180}},
                      unwrap_case{{10, -175, 170}, {10, 185, 170}},
                      unwrap_case{{0, 90, 200, 300, 50},
                                  {0, 90, 200, 300, 410}},
                      unwrap_case{{350, -5, -10}, {350, 355, 350}}));

// With a sign of -1, a phase of 30 degrees is stored as -0.5236 radians. The degrees column still
// shows 30 as read, while the radians column shows the reversed value.
TEST_F(PatternReader, NecSignReversesStoredButNotListedPhase) {
  record.phase_sign = -1.0f;
  const std::string listing = read("0 0 30\n90 6 -60\n");
  EXPECT_NEAR(record.raw_phase[0], -30 / DEG_PER_RAD, 1e-15);
  EXPECT_NEAR(record.raw_phase[1], 60 / DEG_PER_RAD, 1e-15);
  EXPECT_EQ(listing,
            "0: 0.000000\t0.00\t1.0000\t30.000\t-0.5236\n"
            "1: 90.0000\t6.00\t0.2512\t-60.000\t1.0472\n");
}

TEST_F(PatternReader, TakesExactly181Points) {
  std::string text;
  // Angles 0 to 180 inclusive make 181 lines, the largest number accepted. The trailing word shows
  // that text after the third number is ignored.
  for (int i = 0; i <= 180; ++i) text += std::to_string(i) + " 1 2 extra\n";
  read(text);
  EXPECT_EQ(record.point_count, 181);
  EXPECT_EQ(record.raw_angle[180], 180);
}

struct refusal_case {
  const char* name;
  std::string text;
  const char* message;  // regex on standard error
};

void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

class RefusedFile : public PatternReader,
                    public ::testing::WithParamInterface<refusal_case> {};

std::string many_points(int count) {
  std::string text = "# many\n";
  for (int i = 0; i < count; ++i) {
    text += std::to_string(i * 0.5) + " 1 0\n";
  }
  return text;
}

TEST_P(RefusedFile, EndsTheRunNamingFileAndLine) {
  const std::string path = dir.write("e.txt", GetParam().text);
  // The statement runs in a child process, so the exit does not end the test program. The message
  // is searched for as a regular expression in standard error, hence the escaped point in the file
  // name.
  EXPECT_EXIT(
      {
        quiet_stdout();
        end_on(record.read_pattern_file(path));
      },
      ExitedWithCode(1), std::string("e\\.txt: ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFile,
    ::testing::Values(
        refusal_case{"TooManyDataLines", many_points(182),
                     "line 183: more than 181 data lines"},
        refusal_case{"OnlyComments", "# a\n# b\n\n",
                     "line 3: fewer than two data points"},
        refusal_case{"Empty", "", "line 1: fewer than two data points"},
        refusal_case{"OnePoint", "0 0 0\n",
                     "line 1: fewer than two data points"},
        refusal_case{"TwoNumbers", "0 0 0\n10 3\n20 4 5\n",
                     "line 2: a data line needs three finite numbers"},
        refusal_case{"NotANumber", "0 0 0\n10 abc 5\n",
                     "line 2: a data line needs three finite numbers"},
        refusal_case{"Overflow", "0 0 0\n10 1e999 5\n",
                     "line 2: a data line needs three finite numbers"},
        refusal_case{"LevelFarAboveTheMaximum", "0 0 0\n10 -4000 5\n",
                     "line 2: the dB value must lie from -400 to 400"},
        refusal_case{"LevelFarBelowTheMaximum", "0 0 0\n10 1e308 5\n",
                     "line 2: the dB value must lie from -400 to 400"},
        refusal_case{"AbsurdPhase", "0 0 0\n10 3 1e17\n",
                     "line 2: the phase must lie from -1000000 to 1000000 degrees"},
        refusal_case{"EqualAngles", "0 0 0\n10 1 0\n10 2 0\n",
                     "line 3: the angle must be greater"},
        refusal_case{"DecreasingAngles", "# x\n0 0 0\n20 1 0\n15 2 0\n",
                     "line 4: the angle must be greater"},
        refusal_case{"LongComment",
                     "0 0 0\n#" + std::string(80, 'c') + "\n10 1 0\n",
                     "line 2: the line is longer than 80 characters"},
        refusal_case{"LongDataLine",
                     "0 0 0\n10 1 0" + std::string(76, ' ') + "\n20 1 0\n",
                     "line 2: the line is longer than 80 characters"}),
    [](const auto& info) { return info.param.name; });

// The bounds themselves are levels and phases a file may hold.
TEST(PatternBounds, TheLargestLevelAndPhaseAreRead) {
  // Levels of -400 and 400 dB give powers of 1e40 and 1e-40. The first is beyond the range of a
  // float and the second below its normal range, so power has to be held as a double.
  std::istringstream in("0 -400 -1000000\n10 400 1000000\n");
  const pattern_reading reading = read_pattern(in, 1.0f);
  ASSERT_TRUE(reading.outcome.ok()) << reading.outcome.why().what;
  EXPECT_EQ(reading.points.count, 2);
  EXPECT_DOUBLE_EQ(reading.points.power[1], 1e-40);
}

/// Hands out its text a few characters at a time (1 to 7 in turn), as a
/// pipe might: a line can end in any piece.
class trickle_buffer : public std::streambuf {
 public:
  explicit trickle_buffer(std::string text) : text_(std::move(text)) {}

 protected:
  // Called when the current piece is used up. Pieces grow from 1 to 7 characters and start over,
  // ending after 1, 3, 6, 10 characters and so on, with the last one cut to what is left. The get
  // area points into text_, which must therefore not change while reading.
  int_type underflow() override {
    if (at_ >= text_.size()) return traits_type::eof();
    const size_t n = std::min(text_.size() - at_, size_t{1} + turn_++ % 7);
    char* start = &text_[at_];
    setg(start, start, start + n);
    at_ += n;
    // The conversion keeps a character of value 255 from being taken for the end of the file.
    return traits_type::to_int_type(*start);
  }

 private:
  std::string text_;
  size_t at_ = 0;
  size_t turn_ = 0;
};

/// Hands out its text a character at a time without a buffer of its own,
/// as the standard input does while it is kept in step with C's stdio.
class unbuffered_buffer : public std::streambuf {
 public:
  explicit unbuffered_buffer(std::string text) : text_(std::move(text)) {}

 protected:
  // Looks at the next character without taking it; uflow is the one that moves on. Both are
  // needed, because the inherited uflow advances a get area, and this class sets none.
  int_type underflow() override {
    return at_ < text_.size() ? traits_type::to_int_type(text_[at_]) : traits_type::eof();
  }
  int_type uflow() override {
    return at_ < text_.size() ? traits_type::to_int_type(text_[at_++]) : traits_type::eof();
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

/// Everything a reading gave, as text to compare.
std::string reading_text(const pattern_reading& r) {
  std::ostringstream out;
  // Seventeen significant digits tell any two different doubles apart, so equal text means equal
  // values.
  out.precision(17);
  if (!r.outcome.ok()) out << r.outcome.why().line << ' ' << r.outcome.why().what;
  out << '\n' << r.points.count << '\n';
  for (int i = 0; i < r.points.count; ++i) {
    out << r.points.angle[i] << ' ' << r.points.power[i] << ' ' << r.points.phase[i] << '\n';
  }
  // The listing is written for refused readings too, so what was listed before the fault is
  // compared as well.
  for (const listed_line& l : r.listing) {
    out << l.is_point << '[' << l.comment << "] " << l.index << ' ' << l.angle << ' ' << l.db
        << ' ' << l.phase_read << '\n';
  }
  return out.str();
}

// A file that arrives in small pieces, or a character at a time from a
// stream without a buffer, reads as the whole text does: lines that end in
// any piece, carriage returns, lines of 80 to 83 characters, no line end
// at the end.
TEST(PatternPieces, AFileInSmallPiecesReadsAsTheWholeText) {
  std::vector<std::string> texts = {"# c\r\n0 0 0\r\n10 1 5\r\n20 2 9", "", "\n\n",
                                    "0 0 0\n10 1 0\n\r", many_points(181),
                                    many_points(182)};
  for (int length = 79; length <= 83; ++length) {
    for (const char* end : {"\n", "\r\n", "\r\r\n", ""}) {
      // The length counts the leading "#", and below it counts the six characters of "10 1 0".
      // With the empty line end, the following text joins the same line and makes it six
      // characters longer.
      texts.push_back("0 0 0\n#" + std::string(static_cast<size_t>(length - 1), 'c') + end +
                      "10 1 0\n");
      texts.push_back("0 0 0\n10 1 0" + std::string(static_cast<size_t>(length - 6), ' ') +
                      end + "20 1 0\n");
    }
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 100));
    std::istringstream whole(text);
    trickle_buffer pieces_buffer(text);
    std::istream pieces(&pieces_buffer);
    unbuffered_buffer single_buffer(text);
    std::istream single(&single_buffer);
    // The whole-text reading is the reference, whether it succeeds or is refused. This test checks
    // agreement between the streams, not which lengths are accepted.
    const std::string expected = reading_text(read_pattern(whole, 1));
    EXPECT_EQ(reading_text(read_pattern(pieces, 1)), expected);
    EXPECT_EQ(reading_text(read_pattern(single, 1)), expected);
  }
}

}  // namespace

namespace {

// What looks like NEC-2 output: its banner or the heading of its pattern
// tables among the comments; a file whose comments hold neither does not,
// whatever else they say.
TEST(PatternReading, LooksLikeNecOutputByItsBannerOrItsTableHeading) {
  struct look_case {
    const char* text;
    bool nec;
  };
  for (const look_case& c : {
           look_case{"  NUMERICAL ELECTROMAGNETICS CODE (nec2c)\n0 0 0\n", true},
           look_case{"  ---------- RADIATION PATTERNS -----------\n0 0 0\n", true},
           look_case{"# my horn\n# measured 2026\n0 0 0\n", false},
           look_case{"0 0 0\n10 x 0\n", false},
       }) {
    std::istringstream in(c.text);
    EXPECT_EQ(looks_like_nec_output(read_pattern(in, 1)), c.nec) << c.text;
  }
}

}  // namespace
