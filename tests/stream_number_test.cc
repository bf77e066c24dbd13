#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "pattern/exact_decimal.h"
#include "pattern/stream_number.h"

namespace {

/// What `>>` into doubles makes of `text`: how many numbers read in a row
/// (up to three), their bits, and where the stream stopped.
struct reading {
  int count = 0;
  std::uint64_t bits[3] = {0, 0, 0};
  long stop = 0;  ///< after the last number read; -1 when none read
};

std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

reading by_stream(const std::string& text) {
  reading r;
  r.stop = -1;
  std::istringstream in(text);
  for (int i = 0; i < 3; ++i) {
    double v;
    if (!(in >> v)) break;
    r.bits[r.count++] = bits_of(v);
    in.clear();
    const std::streampos at = in.tellg();
    r.stop = at < 0 ? static_cast<long>(text.size()) : static_cast<long>(at);
  }
  return r;
}

reading by_reader(const std::string& text) {
  reading r;
  r.stop = -1;
  const char* p = text.data();
  const char* const end = p + text.size();
  for (int i = 0; i < 3; ++i) {
    double v;
    if (!read_stream_number(p, end, v)) break;
    r.bits[r.count++] = bits_of(v);
    r.stop = p - text.data();
  }
  return r;
}

void expect_same(const std::string& text) {
  const reading want = by_stream(text);
  const reading got = by_reader(text);
  ASSERT_EQ(got.count, want.count) << '"' << text << '"';
  for (int i = 0; i < want.count; ++i) {
    EXPECT_EQ(got.bits[i], want.bits[i]) << '"' << text << "\" number " << i;
  }
  EXPECT_EQ(got.stop, want.stop) << '"' << text << '"';
}

TEST(StreamNumber, ReadsTheTextsAndValuesOfStreamExtraction) {
  const char* const texts[] = {
      // ordinary data lines and their separators
      "0 0 0", "10 10 0", "20 3.0103 -45.5", "1\t2\t3", "1 \v2\f 3\r",
      "5.5   12.25  -179.75", "180 40 180", "1-2 3", "1 2 3x", "1 2 3,5",
      "12,97 1 2", "10m 1 2", "1,2,3", "1 2", "1", "",
      // signs, points and exponents
      "+5 -5 +-5", "-0 +0 0", ".5 5. -.5", ". 1 2", "- 1 2", "+ 1 2",
      "1e5 1E5 1e+5", "1e-5 1e 2", "1e+ 2 3", "1e5e 2 3", "1e5.5 2 3",
      "1.2.3 4 5", ".e5 1 2", "5.e3 2 3", "0e0 0e999 1e-999", "000123 0001.5 00",
      "1ee5 1 2", "2e0 2.0 2.5",
      // no names, no hexadecimal
      "inf 1 2", "1 nan 2", "0x10 1 2", "1 2 infinity",
      // overflow, underflow and subnormals
      "1e308 1.7976931348623157e308 1.7976931348623159e308",
      "1e309 1 2", "-1e400 1 2", "1e-320 4.9e-324 2.4703282292062328e-324",
      "2.4703282292062327e-324 1e-400 -1e-400",
      // ties and their neighbours, many digits
      "9007199254740993 9007199254740992.5 9007199254740993.0000000001",
      "0.1 0.2 0.30000000000000004",
      "2.2250738585072011e-308 2.2250738585072014e-308 1e23",
      "123456789012345678901234567890 0.000000000000000000000000000001 7",
      "1.00000000000000011102230246251565404236316680908203125 1 1",
      "1.000000000000000111022302462515654042363166809082031249 1 1",
  };
  for (const char* text : texts) expect_same(text);
}

TEST(StreamNumber, AgreesWithStreamExtractionOnRandomLines) {
  // Lines from the characters that matter, in random order and length.
  const std::string alphabet = "0123456789.+-eE ,x\t1111000055559999...   ";
  std::mt19937 random(2026);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int n = 0; n < 100000; ++n) {
    std::string text;
    for (int k = length(random); k > 0; --k) text += alphabet[pick(random)];
    expect_same(text);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(StreamNumber, AgreesWithStreamExtractionOnRandomDoubles) {
  // Any double written with 15 to 19 significant digits, and its halfway
  // neighbours, read back as the stream reads it.
  std::mt19937_64 random(1296);
  for (int n = 0; n < 20000; ++n) {
    double v;
    const std::uint64_t b = random() & ~(std::uint64_t{1} << 63);
    std::memcpy(&v, &b, sizeof v);
    if (!(v < 1e308)) continue;
    char text[128];
    std::snprintf(text, sizeof text, "%.*g %.*e -%.20e", 15 + n % 5, v, 16, v, v);
    expect_same(text);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(StreamNumber, RoundsTiesAsStreamExtractionDoes) {
  // The exact halfway point between neighbouring doubles (a long double
  // holds it exactly), written out in full, and a hair either side of it.
  std::mt19937_64 random(1420);
  std::uniform_real_distribution<double> magnitude(-5, 5);
  for (int n = 0; n < 5000; ++n) {
    const double v = std::pow(10.0, magnitude(random));
    const long double half =
        (static_cast<long double>(v) + std::nextafter(v, 2 * v)) / 2;
    char exact[160], above[160], below[160];
    std::snprintf(exact, sizeof exact, "%.100Le", half);
    std::snprintf(above, sizeof above, "%.100Le",
                  std::nextafter(half, static_cast<long double>(2 * v)));
    std::snprintf(below, sizeof below, "%.100Le",
                  std::nextafter(half, static_cast<long double>(0)));
    expect_same(std::string(exact) + " " + above + " " + below);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace

namespace {

// A decimal is read by one exact step where its digits make a whole number
// below 2^53 and its power of ten is at most 22 either way: then the value
// is strtod's, to the bit, and the reading ends where the decimal does;
// anything else is left to the general way. The reading of a text that a
// NUL ends gives the same answer.
TEST(ExactDecimal, ReadsAsStrtodOrLeavesTheTextToTheGeneralWay) {
  struct decimal_case {
    const char* text;
    size_t length;  ///< of the decimal read; 0: not read this way
  };
  const decimal_case cases[] = {
      {"6.40", 4},          {"-999.99", 7},        {"1.4723E+00", 10},
      {"0.0000E+00", 10},   {"-87.21 LINEAR", 6},  {"12", 2},
      {".5", 2},            {"5.", 2},             {"1e22", 4},
      {"1e-22", 5},         {"2.5e+0022", 9},      {"123456789012345", 15},
      {"1234567890123456", 16}, {"0.1234567890123456", 18},
      {"9007199254740993", 0}, {"1e23", 0},        {"1E+", 0},
      {"1E5x", 3},          {"-", 0},              {".", 0},
      {"", 0},              {"1.5E+12345", 0},     {"3-1", 1},
      {"-0.00", 5},         {"x1", 0}};
  for (const decimal_case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    double bounded = -1, ended = -2;
    const char* end = exact_decimal(text.data(), text.data() + text.size(), bounded);
    const char* end_ended = exact_decimal_ended<true>(text.c_str(), &ended);
    const char* end_checked = exact_decimal_ended<false>(text.c_str(), nullptr);
    if (c.length == 0) {
      EXPECT_EQ(end, nullptr);
      EXPECT_EQ(end_ended, nullptr);
      EXPECT_EQ(end_checked, nullptr);
      continue;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(static_cast<size_t>(end - text.data()), c.length);
    EXPECT_EQ(end_ended, end);
    EXPECT_EQ(end_checked, end);
    const double expected = std::strtod(text.substr(0, c.length).c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&bounded, &expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(&ended, &expected, sizeof expected), 0);
  }
}

}  // namespace
