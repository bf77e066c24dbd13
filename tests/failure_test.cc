// The one error value: what a result holds, the exit status of each kind,
// and the words each front end gives it.
#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "report/report_message.h"

namespace {

failure made(failure_code code, const std::string& what = "", const std::string& name = "",
             int line = 0, double at = std::nan(""), int step = -1) {
  failure why(code);
  why.what = what;
  why.name = name;
  why.line = line;
  why.at = at;
  why.step = step;
  return why;
}

TEST(Failure, AResultHoldsItsValueOrItsFailure) {
  const result<int> value = 7;
  // A fatal check, so that the value is not read below from a result that holds none.
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, 7);
  EXPECT_TRUE(value.outcome().ok());
  // A failure converts to a result<int> as directly as the 7 above, and outcome() must pass it on
  // without the value. The 62.5 has to be given: the default NaN is unequal even to itself, so
  // EXPECT_EQ would fail on it.
  const result<int> failed = made(failure_code::not_finite, "", "", 0, 62.5);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.why().at, 62.5);
  ASSERT_FALSE(failed.outcome().ok());
  EXPECT_EQ(failed.outcome().why().code, failure_code::not_finite);
  EXPECT_TRUE(status().ok());
}

TEST(Failure, OnlyAUsageErrorHasStatusTwo) {
  // The kinds are written out by hand, so a new failure_code is tested here once it is added to
  // this list.
  for (failure_code code :
       {failure_code::bad_input, failure_code::nec_output_as_pattern, failure_code::cannot_open,
        failure_code::cannot_create, failure_code::cannot_write, failure_code::zero_edge,
        failure_code::not_finite, failure_code::bogus_value, failure_code::answer_refused,
        failure_code::input_ended}) {
    EXPECT_EQ(made(code).exit_status(), 1);
  }
  EXPECT_EQ(made(failure_code::usage).exit_status(), 2);
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold just letters, digits or underscores; words is the whole message, not a piece of it.
struct message_case {
  const char* name;
  failure why;
  const char* words;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// message_case. Without it a failing row would be shown as raw bytes.
void PrintTo(const message_case& c, std::ostream* os) { *os << c.name; }

class ReportMessage : public ::testing::TestWithParam<message_case> {};

TEST_P(ReportMessage, WordsEachKindOfFailure) {
  EXPECT_EQ(report_message(GetParam().why), GetParam().words);
}

// Rows of one code show which fields steer the words. cannot_write with the name a.csv gets the
// ending about no file being written; without a name, what is the whole message. zero_edge gives
// no what, so its advice comes from the code alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReportMessage,
    ::testing::Values(
        message_case{"Usage", made(failure_code::usage, "give --fd or --half-angle, not both"),
                     "give --fd or --half-angle, not both"},
        message_case{"LineOfAFile",
                     made(failure_code::bad_input, "the line is longer than 80 characters",
                          "e.txt", 7),
                     "e.txt: line 7: the line is longer than 80 characters"},
        message_case{"WholeFile",
                     made(failure_code::bad_input, "there is no RADIATION PATTERNS table",
                          "f.out"),
                     "f.out: there is no RADIATION PATTERNS table"},
        message_case{"Unnamed", made(failure_code::bad_input, "the two files disagree"),
                     "the two files disagree"},
        message_case{"Opening",
                     made(failure_code::cannot_open, "No such file or directory", "e.txt"),
                     "e.txt: cannot be opened: No such file or directory"},
        message_case{"WritingASet",
                     made(failure_code::cannot_write, "No space left on device", "a.csv"),
                     "a.csv could not be written: No space left on device; no file was "
                     "written"},
        message_case{"WritingAStream",
                     made(failure_code::cannot_write, "standard output could not be written"),
                     "standard output could not be written"},
        message_case{"Bogus",
                     made(failure_code::bogus_value, "add points out to 180 degrees", "e.txt",
                          0, 175),
                     "e.txt: the spline through the points gives no usable value at 175 "
                     "degrees (bogus interpolation): add points out to 180 degrees"},
        message_case{"ZeroEdge", made(failure_code::zero_edge, "", "e.txt, h.txt", 0, 97.5),
                     "e.txt, h.txt: at a half-angle of 97.5 degrees the combined level at the "
                     "rim is zero: give the patterns a small level there (say 60 dB down) "
                     "instead of none"},
        message_case{"NotFinite", made(failure_code::not_finite, "", "e.txt, h.txt", 0, 20),
                     "e.txt, h.txt: at a half-angle of 20 degrees the efficiency is not a "
                     "finite number (absurd levels): check the pattern files"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
