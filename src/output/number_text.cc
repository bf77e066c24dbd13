#include "output/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstdint>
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

namespace {

/// 10^0 .. 10^22: every one exact as a double.
constexpr double POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// 10^0 .. 10^15 as whole numbers.
constexpr unsigned long long WHOLE_POWERS_OF_TEN[] = {
    1ull,          10ull,          100ull,          1000ull,
    10000ull,      100000ull,      1000000ull,      10000000ull,
    100000000ull,  1000000000ull,  10000000000ull,  100000000000ull,
    1000000000000ull, 10000000000000ull, 100000000000000ull, 1000000000000000ull};

/// Below this a double and its fraction are exact: 2^52.
constexpr double EXACT_INTEGERS = 4503599627370496.0;

/// Rounds `scaled` (0 <= scaled < 2^52, the product of the value and a power
/// of ten, off the exact product by half a unit in its last place at most)
/// to the nearest whole number, as the exact product would round. Returns
/// false where the two could round differently: a product too near a half.
bool round_scaled(double scaled, unsigned long long& whole) {
  // Signed conversions: one instruction each way, and 2^52 is in range.
  const long long floor_part = static_cast<long long>(scaled);
  const double fraction = scaled - static_cast<double>(floor_part);  // exact below 2^52
  const double unit = scaled * 2.3e-16 + 5e-324;  // one unit in the last place, or more
  const double from_half = fraction - 0.5;
  if (from_half <= unit && -from_half <= unit) return false;
  whole = static_cast<unsigned long long>(floor_part) + (fraction > 0.5 ? 1 : 0);
  return true;
}

/// "00" to "99": two digits at a time.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// Room for the digits of any whole number below 2^64, and some to spare
/// for the fixed-size copies below.
constexpr int DIGIT_ROOM = 32;

/// Writes the decimal digits of `whole` to end before `end`, and at least
/// `least` of them (leading zeros), at most DIGIT_ROOM - 8; returns where
/// they start.
char* write_digits(char* end, unsigned long long whole, int least) {
  char* p = end;
  while (whole >= 100000000) {
    const unsigned pair = static_cast<unsigned>(whole % 100);
    whole /= 100;
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * pair, 2);
  }
  // The rest in 32 bits, which is quicker.
  unsigned small = static_cast<unsigned>(whole);
  while (small >= 100) {
    const unsigned pair = small % 100;
    small /= 100;
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * pair, 2);
  }
  if (small >= 10) {
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * small, 2);
  } else {
    *--p = static_cast<char>('0' + small);
  }
  while (end - p < least) *--p = '0';
  return p;
}

/// Copies `n` (0 to 24) characters from `from` to `to`, which has room
/// for 24, with copies of a fixed size; returns the end of the copy.
char* copy_short(char* to, const char* from, int n) {
  std::memcpy(to, from, 24);
  return to + n;
}

/// The eight digits of `whole` (below 10^8), leading zeros and all, into
/// `eight`: fixed amounts of work for the usual numbers (every coordinate
/// on a page, every number in the console's tables).
void write_eight_digits(char* eight, unsigned whole) {
  const unsigned high = whole / 10000, low = whole % 10000;
  std::memcpy(eight, DIGIT_PAIRS + 2 * (high / 100), 2);
  std::memcpy(eight + 2, DIGIT_PAIRS + 2 * (high % 100), 2);
  std::memcpy(eight + 4, DIGIT_PAIRS + 2 * (low / 100), 2);
  std::memcpy(eight + 6, DIGIT_PAIRS + 2 * (low % 100), 2);
}

// Where the zeros of eight digit characters can be counted as the zero bytes
// of one word (GCC or Clang, little-endian: x86-64 and WebAssembly).
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define PARABEFF_WORD_ZEROS 1

/// The eight digit characters as a word with a zero byte for each '0'; the
/// first character is the lowest byte.
std::uint64_t zero_bytes(const char* eight) {
  std::uint64_t word;
  std::memcpy(&word, eight, 8);
  return word ^ 0x3030303030303030u;
}
#endif

/// How many of the eight digit characters at `eight` are '0' at the start.
int leading_zeros(const char* eight) {
#ifdef PARABEFF_WORD_ZEROS
  const std::uint64_t word = zero_bytes(eight);
  return word == 0 ? 8 : __builtin_ctzll(word) / 8;
#else
  int zeros = 0;
  while (zeros < 8 && eight[zeros] == '0') ++zeros;
  return zeros;
#endif
}

/// How many of the eight digit characters at `eight` are '0' at the end.
int trailing_zeros(const char* eight) {
#ifdef PARABEFF_WORD_ZEROS
  const std::uint64_t word = zero_bytes(eight);
  return word == 0 ? 8 : __builtin_clzll(word) / 8;
#else
  int zeros = 0;
  while (zeros < 8 && eight[7 - zeros] == '0') ++zeros;
  return zeros;
#endif
}

/// Writes a '-' when `negative`, the `before` digits at `first`, and when
/// `after` is above 0 a point and the `after` digits that follow them.
char* place_point(char* out, bool negative, const char* first, int before, int after) {
  char* o = out;
  *o = '-';
  o += negative ? 1 : 0;
  o = copy_short(o, first, before);
  if (after > 0) {
    *o++ = '.';
    o = copy_short(o, first + before, after);
  }
  return o;
}

/// The fast texts: false where they could differ from the exact ones, and
/// the caller falls back to the exact conversion.
bool fast_fixed(char*& out, double value, int decimals) {
  if (decimals > 15 || !(std::fabs(value) < 1e15)) return false;
  const double scaled = std::fabs(value) * POWERS_OF_TEN[decimals];
  unsigned long long whole = 0;
  if (!(scaled < EXACT_INTEGERS) || !round_scaled(scaled, whole)) return false;
  // The digits of `whole`, at least decimals + 1 of them.
  char digits[DIGIT_ROOM + 24];
  const char* first;
  int length;
  if (whole < 100000000 && decimals < 8) {
    write_eight_digits(digits, static_cast<unsigned>(whole));
    const int own = 8 - leading_zeros(digits);
    length = own > decimals + 1 ? own : decimals + 1;
    first = digits + 8 - length;
  } else {
    char* const end = digits + DIGIT_ROOM;
    first = write_digits(end, whole, decimals + 1);
    length = static_cast<int>(end - first);
  }
  out = place_point(out, std::signbit(value), first, length - decimals, decimals);
  return true;
}

/// 10^-4 .. 10^15, the nearest doubles.
constexpr double DECIMAL_STEPS[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,
                                    1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// floor(log10 a) for 1e-4 <= a < 1e15, from the binary exponent and one
/// comparison (where a is within rounding of a power of ten, perhaps one
/// off: the caller's range check catches that).
int decimal_exponent(double a) {
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int binary = static_cast<int>((bits >> 52) & 0x7ff) - 1023;  // floor(log2 a)
  // floor((binary + 1) log10 2), with 1233 / 4096 for log10 2 (close enough
  // over this range; the offset keeps the shifted number positive): the
  // exponent or one above it.
  const int above = (((binary + 1 + 4096) * 1233) >> 12) - 1233;
  return a < DECIMAL_STEPS[above + 4] ? above - 1 : above;
}

bool fast_general(char*& out, double value, int digits) {
  if (digits < 1 || digits > 15) return false;
  const double a = std::fabs(value);
  if (a == 0) {
    if (std::signbit(value)) *out++ = '-';
    *out++ = '0';
    return true;
  }
  if (!(a >= 1e-4 && a < 1e15)) return false;  // exponent form, or too small
  // The exponent e with 10^(digits-1) <= a 10^(digits-1-e) < 10^digits.
  const int e = decimal_exponent(a);
  if (e >= digits) return false;  // exponent form
  const int decimals = digits - 1 - e;
  const double scaled = a * POWERS_OF_TEN[decimals];
  // Too near a power of ten to be sure of the exponent: the exact way.
  const double margin = scaled * 4.5e-16;
  if (!(scaled - POWERS_OF_TEN[digits - 1] > margin &&
        POWERS_OF_TEN[digits] - scaled > margin)) {
    return false;
  }
  unsigned long long whole = 0;
  if (!round_scaled(scaled, whole)) return false;
  if (whole >= WHOLE_POWERS_OF_TEN[digits]) return false;
  // `digits` digits, the first not 0; %g drops the trailing zeros of the
  // fraction, and the point when nothing follows it.
  char text[DIGIT_ROOM + 24];
  const char* first;
  int kept;
  if (digits <= 8) {
    write_eight_digits(text, static_cast<unsigned>(whole));
    first = text + 8 - digits;
    kept = digits - trailing_zeros(text);  // the first digit is not 0
  } else {
    first = write_digits(text + DIGIT_ROOM, whole, digits);
    kept = digits;
    while (kept > 0 && first[kept - 1] == '0') --kept;
  }
  if (e >= 0) {
    const int before = e + 1;  // digits before the point
    out = place_point(out, std::signbit(value), first, before,
                      kept > before ? kept - before : 0);
    return true;
  }
  // 0.000ddd: at most three zeros after the point, as a >= 1e-4.
  char* o = out;
  if (std::signbit(value)) *o++ = '-';
  std::memcpy(o, "0.000000", 8);
  out = copy_short(o + 1 - e, first, kept);
  return true;
}

}  // namespace

char* general_text(char* out, double value, int digits) {
  char* fast = out;
  if (fast_general(fast, value, digits)) return fast;
#ifdef PARABEFF_DOUBLE_TO_CHARS
  return std::to_chars(out, out + NUMBER_TEXT_SIZE, value, std::chars_format::general, digits)
      .ptr;
#else
  return printf_general_text(out, value, digits);
#endif
}

char* fixed_text(char* out, double value, int decimals) {
  char* fast = out;
  if (fast_fixed(fast, value, decimals)) return fast;
#ifdef PARABEFF_DOUBLE_TO_CHARS
  return std::to_chars(out, out + NUMBER_TEXT_SIZE, value, std::chars_format::fixed, decimals)
      .ptr;
#else
  return printf_fixed_text(out, value, decimals);
#endif
}

/// The three decimals of 0..999 without their trailing zeros, and how many
/// are left (none for 0): ".5" for 500, ".007" for 7.
struct three_decimals {
  constexpr three_decimals() {
    for (int k = 0; k < 1000; ++k) {
      char digits[3] = {static_cast<char>('0' + k / 100), static_cast<char>('0' + k / 10 % 10),
                        static_cast<char>('0' + k % 10)};
      int length = 3;
      while (length > 0 && digits[length - 1] == '0') --length;
      text[k][0] = '.';
      for (int i = 0; i < 3; ++i) text[k][i + 1] = digits[i];
      size[k] = static_cast<unsigned char>(length == 0 ? 0 : length + 1);
    }
  }
  char text[1000][4] = {};
  unsigned char size[1000] = {};
};
constexpr three_decimals THREE_DECIMALS;

char* trimmed_fixed_text(char* out, double value, int decimals) {
  // Below 2^32 after scaling (every coordinate on a page): at most ten
  // digits, a sign and a point, written backwards into a small buffer (the
  // three decimals of a page's numbers from a table, the whole part two
  // digits at a time) and copied out in one fixed-size copy.
  const double scaled = std::fabs(value) * POWERS_OF_TEN[decimals < 8 ? decimals : 0];
  unsigned long long whole = 0;
  if (decimals < 8 && scaled < 4294967295.0 && round_scaled(scaled, whole)) {
    const unsigned all = static_cast<unsigned>(whole);
    const unsigned unit = static_cast<unsigned>(WHOLE_POWERS_OF_TEN[decimals]);
    unsigned integer = all / unit, part = all % unit;
    char text[32];
    char* const end = text + 16;
    char* p = end;
    if (decimals == 3) {
      // The decimals from the table, copied four at a time: what passes
      // their end is not copied out.
      p -= THREE_DECIMALS.size[part];
      std::memcpy(p, THREE_DECIMALS.text[part], 4);
    } else if (part != 0) {
      int places = decimals;
      while (part % 10 == 0) {
        part /= 10;
        --places;
      }
      for (; places > 0; --places) {
        *--p = static_cast<char>('0' + part % 10);
        part /= 10;
      }
      *--p = '.';
    }
    while (integer >= 100) {
      p -= 2;
      std::memcpy(p, DIGIT_PAIRS + 2 * (integer % 100), 2);
      integer /= 100;
    }
    if (integer >= 10) {
      p -= 2;
      std::memcpy(p, DIGIT_PAIRS + 2 * integer, 2);
    } else {
      *--p = static_cast<char>('0' + integer);
    }
    if (all != 0 && std::signbit(value)) *--p = '-';
    std::memcpy(out, p, 16);
    return out + (end - p);
  }
  char* end = fixed_text(out, value, decimals);
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  if (end - out == 2 && out[0] == '-' && out[1] == '0') {
    out[0] = '0';
    return out + 1;
  }
  return end;
}

