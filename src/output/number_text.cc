#include "output/number_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>

// Where the standard library converts doubles itself (std::to_chars, the
// fastest exact way), it does; elsewhere (an older libc++, as in the web
// build) printf gives the same texts.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define PARABEFF_DOUBLE_TO_CHARS 1
#endif

char* printf_general_text(char* out, double value, int digits) {
  return out + std::snprintf(out, NUMBER_TEXT_SIZE, "%.*g", digits, value);
}

char* printf_fixed_text(char* out, double value, int decimals) {
  return out + std::snprintf(out, NUMBER_TEXT_SIZE, "%.*f", decimals, value);
}

std::string printf_shortest_fixed_text(double value) {
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  // The fewest significant digits that read back, then those digits
  // written out in fixed notation. A double that some decimal of at most 15
  // digits reads back as is that decimal rounded to 15 digits (its trailing
  // zeros dropped); past 15, 16 or 17 digits rounded correctly are the
  // shortest and the nearest. (A subnormal double has fewer digits of its
  // own: every count is tried.)
  char text[NUMBER_TEXT_SIZE];
  int digits = std::fabs(value) < 2.2250738585072014e-308 ? 1 : 15;
  for (; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  const char* e = std::strchr(text, 'e');
  const int exponent = std::atoi(e + 1);
  std::string mantissa;
  for (const char* p = text; p < e; ++p) {
    if (*p >= '0' && *p <= '9') mantissa.push_back(*p);
  }
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  std::string result = value < 0 ? "-" : "";
  const int point = exponent + 1;  // digits before the point
  if (point <= 0) {
    result += "0." + std::string(static_cast<size_t>(-point), '0') + mantissa;
  } else if (point >= static_cast<int>(mantissa.size())) {
    result += mantissa + std::string(static_cast<size_t>(point) - mantissa.size(), '0');
  } else {
    result += mantissa.substr(0, static_cast<size_t>(point)) + "." +
              mantissa.substr(static_cast<size_t>(point));
  }
  return result;
}

char* general_text(char* out, double value, int digits) {
#ifdef PARABEFF_DOUBLE_TO_CHARS
  return std::to_chars(out, out + NUMBER_TEXT_SIZE, value, std::chars_format::general, digits)
      .ptr;
#else
  return printf_general_text(out, value, digits);
#endif
}

char* fixed_text(char* out, double value, int decimals) {
#ifdef PARABEFF_DOUBLE_TO_CHARS
  return std::to_chars(out, out + NUMBER_TEXT_SIZE, value, std::chars_format::fixed, decimals)
      .ptr;
#else
  return printf_fixed_text(out, value, decimals);
#endif
}

std::string shortest_fixed_text(double value) {
#ifdef PARABEFF_DOUBLE_TO_CHARS
  char text[NUMBER_TEXT_SIZE];
  return std::string(text, std::to_chars(text, text + sizeof text, value,
                                         std::chars_format::fixed).ptr);
#else
  return printf_shortest_fixed_text(value);
#endif
}
