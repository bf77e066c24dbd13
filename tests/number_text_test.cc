// The console and EPS number texts against the standard library's own
// formatting, over a large table of values: round numbers, ties at every
// digit and their nearest neighbours, tiny and huge magnitudes.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "output/number_text.h"
#include "plot/eps_primitives.h"
#include "run/console_number.h"

namespace {

std::vector<double> table_of_values() {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 0.25, 0.125, 9.5, 99.5, 0.05,
                                0.005, 0.0005, 1.5, 2.5, 3.75, 121.25, 103.75, 1e-9,
                                -3.94e-9, 1e15, 1e16, 1e22, 1e300, 123456789.0, 0.1,
                                0.01, 0.001, 57.29577951, 3.1415927, 1e-300,
                                std::numeric_limits<double>::denorm_min()};
  // Ties at each of the first eight decimals, and their neighbours.
  for (int decimals = 0; decimals <= 8; ++decimals) {
    for (int m = 0; m < 40; ++m) {
      const double tie = (m + 0.5) * std::pow(10.0, -decimals) * (m % 3 + 1);
      values.push_back(tie);
      values.push_back(std::nextafter(tie, 0.0));
      values.push_back(std::nextafter(tie, 1e9));
      values.push_back(-tie);
    }
  }
  // Powers of ten, where the exponent changes, and their neighbours.
  for (int k = -6; k <= 16; ++k) {
    const double p = std::pow(10.0, k);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 9.5 * p, 9.95 * p,
                     9.9995 * p, 0.99999999 * p}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  // Exact ties in binary: odd multiples of 2^-n end in a 5 at the n-th
  // decimal, so at one digit fewer they sit exactly halfway.
  for (int n = 1; n <= 24; ++n) {
    for (int m = 1; m < 400; m += 37) {
      const double tie = std::ldexp(2.0 * m + 1, -n) * (n % 4 + 1);
      values.push_back(tie);
      values.push_back(std::nextafter(tie, 0.0));
      values.push_back(std::nextafter(tie, 1e9));
      values.push_back(-tie * 1000);
    }
  }
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> mantissa(-1000, 1000);
  std::uniform_int_distribution<int> exponent(-12, 12);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
  }
  return values;
}

TEST(ConsoleNumber, IsTheStreamsFixedTextWithThePointShown) {
  for (int precision = 0; precision <= 6; ++precision) {
    for (double value : table_of_values()) {
      std::ostringstream fast, reference;
      fast << std::setprecision(precision) << fixed_number{value};
      reference << std::fixed << std::showpoint << std::setprecision(precision) << value;
      ASSERT_EQ(fast.str(), reference.str()) << "precision " << precision;
    }
  }
}

TEST(EpsNumber, IsPrintfsGeneralTextWithNDigits) {
  for (int digits = 1; digits <= 6; ++digits) {
    for (double value : table_of_values()) {
      char reference[64];
      std::snprintf(reference, sizeof reference, "%.*g", digits, value);
      ASSERT_EQ(general_text(value, digits), reference)
          << "digits " << digits << " value " << value;
    }
  }
}

// The fast texts, and those made with printf alone (the web build's), are
// the exact texts of the standard library, at every precision the fast path
// takes and past it.
TEST(NumberText, PrintfTextsAreTheStandardLibrarysTexts) {
  for (double value : table_of_values()) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e300) continue;
    char a[NUMBER_TEXT_SIZE], b[NUMBER_TEXT_SIZE];
    for (int digits = 1; digits <= 16; ++digits) {
      ASSERT_EQ(std::string(a, general_text(a, value, digits)),
                std::string(b, printf_general_text(b, value, digits)))
          << value;
    }
    for (int decimals = 0; decimals <= 16; ++decimals) {
      ASSERT_EQ(std::string(a, fixed_text(a, value, decimals)),
                std::string(b, printf_fixed_text(b, value, decimals)))
          << value;
    }
  }
}

// printf's "%.*f" with the zeros at its end dropped, a point left alone
// too, and a zero of either sign as "0".
std::string trimmed_printf(double value, int decimals) {
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

TEST(NumberText, TrimmedFixedTextsArePrintfsTrimmed) {
  for (double value : table_of_values()) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e300) continue;
    char a[NUMBER_TEXT_SIZE];
    for (int decimals = 0; decimals <= 9; ++decimals) {
      ASSERT_EQ(std::string(a, trimmed_fixed_text(a, value, decimals)),
                trimmed_printf(value, decimals))
          << value << " decimals " << decimals;
    }
  }
  char a[NUMBER_TEXT_SIZE];
  for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
           {-0.0004, "0"}, {-0.0005, "-0.001"}, {100, "100"}, {2.5, "2.5"}, {0.1, "0.1"},
           {-12.3406, "-12.341"}, {4294967.2955, "4294967.296"}}) {
    EXPECT_EQ(std::string(a, trimmed_fixed_text(a, value, 3)), text) << value;
  }
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// The fast texts against std::to_chars, the exact conversion they fall back
// to, at every precision.
TEST(NumberText, FastTextsAreToCharsTexts) {
  for (double value : table_of_values()) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e300) continue;
    char a[NUMBER_TEXT_SIZE], b[NUMBER_TEXT_SIZE];
    for (int digits = 1; digits <= 17; ++digits) {
      char* end =
          std::to_chars(b, b + sizeof b, value, std::chars_format::general, digits).ptr;
      ASSERT_EQ(std::string(a, general_text(a, value, digits)), std::string(b, end))
          << value << " digits " << digits;
    }
    for (int decimals = 0; decimals <= 17; ++decimals) {
      char* end =
          std::to_chars(b, b + sizeof b, value, std::chars_format::fixed, decimals).ptr;
      ASSERT_EQ(std::string(a, fixed_text(a, value, decimals)), std::string(b, end))
          << value << " decimals " << decimals;
    }
  }
}
#endif

}  // namespace
