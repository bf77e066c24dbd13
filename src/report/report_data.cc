/*
 * Turns evaluated feed reports into text: the JSON document, the CSV tables and the summary for
 * reading. The numbers of the half-angle rows pass through row_numbers, which finds each value's
 * digits once; the CSV and the JSON then lay out the same digits, each in its own notation. The
 * JSON comes in pieces to be joined in order: json_head, json_feed for each feed, json_tail.
 * json_feed dumps a tree in which a mark stands for the rows, then puts their text in its place.
 * summary_text writes tables over frequency for several feeds and paragraphs for a single one.
 */
#include "report/report_data.h"

#include "output/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

// The default covers the remaining choice, so a choice added to the enumeration would read as
// "estimate" until it gets a case here.
const char* shift_word(shift_choice choice) {
  switch (choice) {
    case shift_choice::given: return "given";
    case shift_choice::best: return "best";
    default: return "estimate";
  }
}

/// A number for JSON: null when it is not finite.
ordered_json number(double value) {
  // JSON has no way to write NaN or an infinity, so a reader must expect null wherever a figure
  // could not be found.
  return std::isfinite(value) ? ordered_json(value) : ordered_json(nullptr);
}

// ordered_json keeps its members in the order they are added, so the order here is the order in
// the output. append_rows_json writes the same members from a table of its own; a name, an order
// or a factor of 100 changed here has to change there and in row_numbers as well, or the rows will
// differ from the other dishes of the document.
ordered_json dish_json(const dish_figures& d) {
  ordered_json j;
  j["half_angle_deg"] = number(d.half_angle);
  j["f_over_d"] = number(d.fd_ratio);
  j["shift_wavelengths"] = number(d.shift);
  j["edge_db"] = number(d.edge_db);
  j["rim_illumination_db"] = number(d.rim_db);
  // Member by member: an initializer list would build each pair as an
  // array first.
  ordered_json& classic = j["classic"];
  classic["total_percent"] = number(100 * d.classic.no_phase);
  classic["illumination_percent"] = number(100 * d.classic.illum);
  classic["spillover_percent"] = number(100 * d.classic.spill);
  classic["blockage_percent"] = number(100 * d.classic.block);
  classic["with_phase_percent"] = number(100 * d.classic.with_phase);
  classic["gain_dbi"] = number(d.classic_gain_dbi);
  // ordered_json holds its members in a vector, so adding this one can move "classic" elsewhere in
  // memory. The reference `classic` must not be used from here on.
  ordered_json& bor1 = j["bor1"];
  bor1["spillover_percent"] = number(100 * d.bor1.spillover);
  bor1["polarization_percent"] = number(100 * d.bor1.polarization);
  bor1["illumination_percent"] = number(100 * d.bor1.illumination);
  bor1["phase_percent"] = number(100 * d.bor1.phase);
  bor1["blockage_percent"] = number(100 * d.bor1.blockage);
  bor1["aperture_percent"] = number(100 * d.bor1.aperture);
  bor1["gain_dbi"] = number(d.bor1_gain_dbi);
  j["surface_percent"] = number(100 * d.surface);
  return j;
}

/// Writes `number` as the JSON library's dump writes a double (its digits
/// in the library's layout), or null when it is not finite; returns the
/// end of the text (JSON_NUMBER_SIZE characters at most).
constexpr size_t JSON_NUMBER_SIZE = 32;
char* put_json_number(char* out, const shortest_number& number) {
  if (!number.finite) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  // The sign is written before the test for zero, so a negative zero comes out as "-0.0".
  if (number.negative) *out++ = '-';
  if (number.length == 0) {  // +-0
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  // format_buffer works in place: it expects the digits to stand at `out` already and moves them
  // to make room for a point or zeros.
  std::memcpy(out, number.digits, static_cast<size_t>(number.length));
  // The limits, -4 and 15, bound where the point may fall before the library turns to an exponent.
  // Digits 1234 with exponent -2 have the point after 2 digits and become 12.34; a single 1 with
  // exponent 15 would have it after 16 and becomes 1e+15.
  return nlohmann::detail::dtoa_impl::format_buffer(out, number.length, number.exponent, -4,
                                                    std::numeric_limits<double>::digits10);
}

/// The rows' array as dump(2) writes it where its opening bracket follows
/// a member name indented by `indent` spaces: the same text as the array of
/// dish_json objects, without building them.
void append_rows_json(std::string& out, const row_numbers& numbers, int indent) {
  // dump writes an empty array on one line, without the line breaks that the code below would put
  // between the brackets.
  if (numbers.rows() == 0) {
    out += "[]";
    return;
  }
  // The members in the order dump(2) writes them: the row's own, then the
  // objects "classic" and "bor1"; `column` is the number's place among the
  // row's (the CSV's order).
  struct member {
    const char* name;
    int column;
    const char* object;  ///< "" for a member of the row itself
  };
  // The column numbers follow the list in row_numbers' constructor, where the shift comes first
  // (0), the half-angle second (1) and the two gains after both budgets (16 and 17). The members
  // of one object must stand next to each other, because the loop below opens and closes an object
  // wherever the name of the object changes between neighbours.
  static const member MEMBERS[] = {
      {"half_angle_deg", 1, ""},       {"f_over_d", 2, ""},
      {"shift_wavelengths", 0, ""},    {"edge_db", 3, ""},
      {"rim_illumination_db", 4, ""},  {"total_percent", 5, "classic"},
      {"illumination_percent", 6, "classic"}, {"spillover_percent", 7, "classic"},
      {"blockage_percent", 8, "classic"},     {"with_phase_percent", 9, "classic"},
      {"gain_dbi", 16, "classic"},     {"spillover_percent", 10, "bor1"},
      {"polarization_percent", 11, "bor1"},   {"illumination_percent", 12, "bor1"},
      {"phase_percent", 13, "bor1"},   {"blockage_percent", 14, "bor1"},
      {"aperture_percent", 15, "bor1"}, {"gain_dbi", 17, "bor1"},
      {"surface_percent", 18, ""},
  };
  constexpr size_t COUNT = sizeof MEMBERS / sizeof MEMBERS[0];
  // This catches a column added without a member, but not a column number that is wrong or used
  // twice.
  static_assert(COUNT == row_numbers::COLUMNS, "every column is a member");
  // Each member's text before and after its number, made once: an object
  // opens before its first member and closes after its last.
  const std::string element(static_cast<size_t>(indent + 2), ' ');
  // dump(2) indents by two spaces a level. In json_feed the member "rows" stands at 6 spaces, so a
  // row's braces stand at 8, its own members at 10 and those of "classic" and "bor1" at 12.
  const std::string inner(static_cast<size_t>(indent + 4), ' ');
  const std::string innermost(static_cast<size_t>(indent + 6), ' ');
  std::string before[COUNT], after[COUNT];
  for (size_t m = 0; m < COUNT; ++m) {
    const std::string object = MEMBERS[m].object;
    // The ends of the table are tested first, so that neither neighbour is read outside it.
    const bool first = m == 0 || object != MEMBERS[m - 1].object;
    const bool last = m + 1 == COUNT || object != MEMBERS[m + 1].object;
    // For "total_percent", the first member of "classic", the text before the number is the line
    // that opens "classic" and then the member's own name; for "gain_dbi", the last one, the text
    // after the number closes the brace again.
    if (!object.empty() && first) before[m] = inner + '"' + object + "\": {\n";
    before[m] += (object.empty() ? inner : innermost) + '"' + MEMBERS[m].name + "\": ";
    if (!object.empty() && last) after[m] = "\n" + inner + "}";
    // The comma comes after the brace when an object has just closed, and the row's last member
    // gets none, since JSON allows no comma before a closing brace.
    after[m] += m + 1 < COUNT ? ",\n" : "\n";
  }
  out += "[\n";
  for (size_t r = 0; r < numbers.rows(); ++r) {
    out += element + "{\n";
    for (size_t m = 0; m < COUNT; ++m) {
      out += before[m];
      char text[JSON_NUMBER_SIZE];
      // put_json_number does not end its text with a null, so the length is taken from the two
      // pointers.
      out.append(text, static_cast<size_t>(
                           put_json_number(text, numbers.at(r, MEMBERS[m].column)) - text));
      out += after[m];
    }
    out += element + (r + 1 < numbers.rows() ? "},\n" : "}\n");
  }
  // The bracket closes at the indentation of the member's name and no newline follows: the dumped
  // text that comes after the mark brings its own comma and line break.
  out.append(static_cast<size_t>(indent), ' ');
  out += ']';
}

/// The string that stands for the rows in the feed's tree until its text
/// takes their place.
constexpr const char* ROWS_MARK = "@rows@";

// The two members of the given dish are left out altogether when none was given, rather than
// written as null.
ordered_json answer_json(const budget_answer& a) {
  ordered_json j;
  j["best_dish"] = dish_json(a.best_dish);
  j["best_position"] = dish_json(a.best_position);
  if (a.has_given) {
    j["given_dish"] = dish_json(a.given);
    j["given_dish_best_position"] = dish_json(a.given_best_position);
  }
  return j;
}

// A braced list of pairs that each begin with a string becomes a JSON object, not an array. The
// phase centre is written whether or not the estimate is usable; "estimated" tells the two cases
// apart.
ordered_json plane_json(const plane_estimate& p) {
  return {{"edge_deg", p.edge},
          {"phase_center_wavelengths", number(p.estimate)},
          {"estimated", p.usable.ok()}};
}

// Starts with the comma, so it serves for the cells after the first. A value that is not finite
// leaves its cell empty, and the cells after it keep their columns.
void add(std::string& line, double value) {
  line += ',';
  line += decimal_text(value);
}

// Gives fixed_or_dash a short name for the summary, with no padding unless a width is asked for.
std::string fixed(double value, int decimals, int width = 0) {
  return fixed_or_dash(value, decimals, width);
}

// Takes a fraction, not a percentage: 0.5432 gives "54.32 %". A fraction that is not finite gives
// "- %".
std::string percent(double fraction) { return fixed(100 * fraction, 2) + " %"; }

// Words stand in for a gain that is not finite, where a dash before "dBi" would read like a minus
// sign.
std::string gain(double dbi) {
  if (!std::isfinite(dbi)) return "no gain";
  return fixed(dbi, 2) + " dBi";
}

std::string dish_words(const dish_figures& d) {
  return "half-angle " + fixed(d.half_angle, 1) + " degrees, f/D " + fixed(d.fd_ratio, 3);
}

std::string shift_words(double shift) { return fixed(shift, 3) + " wavelengths"; }

// The figures of a dish hold both budgets' numbers, so `bor1` decides which are printed and must
// agree with the answer passed in `a`. The best dish of one budget is in general not the best of
// the other.
void budget_lines(std::string& out, const budget_answer& a, bool bor1) {
  auto efficiency = [&](const dish_figures& d) {
    // With a surface error, its factor is in both efficiencies.
    const std::string surface =
        d.surface != 1 ? ", surface " + fixed(100 * d.surface, 2) : std::string();
    // The classic efficiency gets the surface's factor here: with_phase 0.60 and a surface of 0.90
    // print as "54.00 %". The factor is listed among the parts only when it is not exactly 1.
    std::string text = percent(bor1 ? d.bor1.aperture : d.classic.with_phase * d.surface) +
                       ", " + gain(bor1 ? d.bor1_gain_dbi : d.classic_gain_dbi);
    if (bor1) {
      text += " (spillover " + fixed(100 * d.bor1.spillover, 2) + ", polarization " +
              fixed(100 * d.bor1.polarization, 2) + ", illumination " +
              fixed(100 * d.bor1.illumination, 2) + ", phase " + fixed(100 * d.bor1.phase, 2) +
              ", blockage " + fixed(100 * d.bor1.blockage, 2) + surface + " %)";
    } else {
      text += " (illumination " + fixed(100 * d.classic.illum, 2) + ", spillover " +
              fixed(100 * d.classic.spill, 2) + ", blockage " + fixed(100 * d.classic.block, 2) +
              surface + " %)";
    }
    return text;
  };
  out += "  best dish:          " + dish_words(a.best_dish) + ": " + efficiency(a.best_dish) +
         "\n";
  // A best dish at either end of the range searched need not be a true maximum, so the reader is
  // told that the search stopped there.
  if (a.best_dish.half_angle <= FIRST_HALF_ANGLE || a.best_dish.half_angle >= LAST_HALF_ANGLE) {
    out += "    (at the end of the half-angles searched, " + std::to_string(FIRST_HALF_ANGLE) +
           " to " + std::to_string(LAST_HALF_ANGLE) + " degrees: a dish beyond may be better)\n";
  }
  out += "  best feed position: " + shift_words(a.best_position.shift) + " at that dish: " +
         efficiency(a.best_position) + "\n";
  // A margin of 0.1 wavelengths counts as the end, so a best shift that stops just short of the
  // limit gets the note too; fabs covers both directions along the axis.
  if (std::fabs(a.best_position.shift) > SEARCHED_SHIFT - 0.1) {
    out += "    (at the end of the shifts searched, " + fixed(SEARCHED_SHIFT, 0) +
           " wavelengths either way: a position beyond may be better)\n";
  }
  if (a.has_given) {
    out += "  given dish:         " + dish_words(a.given) + ": " + efficiency(a.given) + "\n";
    out += "    at its best feed position, " + shift_words(a.given_best_position.shift) +
           ": " + efficiency(a.given_best_position) + "\n";
  }
}

}  // namespace

// The text is padded on the left to `width`, and the dash for a value that is not finite is padded
// the same way, so table columns stay aligned: 3.14159 with 2 decimals and width 8 gives four
// spaces and "3.14". The buffer holds 47 characters and the ending null; snprintf cuts what goes
// beyond.
std::string fixed_or_dash(double value, int decimals, int width) {
  char text[48];
  if (std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  } else {
    std::snprintf(text, sizeof text, "%*s", width, "-");
  }
  return text;
}

namespace {

// Splits a value into sign, digits and a power of ten, the form that both put_decimal and
// put_json_number read.
shortest_number shortest_of(double value) {
  shortest_number number;
  // Returning the number as it was constructed relies on its `finite` starting out false, which
  // both writers test first.
  if (!std::isfinite(value)) return number;
  number.finite = true;
  number.negative = std::signbit(value);
  // Grisu2 accepts positive finite values only. A zero therefore skips it and keeps length 0,
  // which the writers take as the sign of a zero.
  if (value != 0) {
    int length = 0, exponent = 0;
    // The value is the digits, read as a whole number, times ten to the exponent: 12.5 gives "125"
    // and -1. The digits do not end with a null, so the length has to be kept with them.
    nlohmann::detail::dtoa_impl::grisu2(number.digits, length, exponent, std::fabs(value));
    // The narrow types are wide enough: a double needs 17 digits at most, and its decimal exponent
    // stays within a few hundred either way.
    number.length = static_cast<signed char>(length);
    number.exponent = static_cast<short>(exponent);
  }
  return number;
}

/// The most characters that put_decimal writes.
constexpr size_t DECIMAL_SIZE = 384;

/// Writes the number as decimal_text gives it; returns the end of the text.
char* put_decimal(char* out, const shortest_number& number) {
  // Nothing is written for NaN or an infinity, which makes the empty cell of the CSV.
  if (!number.finite) return out;
  // This comes before the sign, so a negative zero is written as plain "0", unlike in the JSON.
  if (number.length == 0) {
    *out++ = '0';
    return out;
  }
  // The digits that the JSON's numbers have (the JSON library's Grisu2:
  // they read back as the same double, and are the shortest that do for
  // all but about one number in 2500, which gets one digit more), written
  // out in fixed notation: the same on every platform, and quick where the
  // standard library has no conversion of its own (the web page's).
  int length = number.length, exponent = number.exponent;
  // Taking a zero off the end and raising the exponent by one keeps the value: "1200" with
  // exponent -2 becomes "12" with exponent 0 and is written as 12, not 12.00. At least one digit
  // is left.
  while (length > 1 && number.digits[length - 1] == '0') {
    --length;
    ++exponent;
  }
  if (number.negative) *out++ = '-';
  // The place of the point chooses among the three layouts below. It can be zero or negative, when
  // the value is below 0.1 or has its first digit right after the point.
  const int point = length + exponent;  // digits before the point
  const char* digits = number.digits;
  if (point <= 0) {
    *out++ = '0';
    *out++ = '.';
    // 0.00125 has the digits 125 and exponent -5, so `point` is -2 and two zeros go between "0."
    // and the digits. For the smallest doubles this run is over 300 zeros long, which is why
    // DECIMAL_SIZE is so much larger than the number of digits.
    std::memset(out, '0', static_cast<size_t>(-point));
    out += -point;
    std::memcpy(out, digits, static_cast<size_t>(length));
    return out + length;
  }
  // A whole number: 1200 has the digits 12 and exponent 2, so `point` is 4 and two zeros fill up
  // the places. No decimal point is written.
  if (point >= length) {
    std::memcpy(out, digits, static_cast<size_t>(length));
    out += length;
    std::memset(out, '0', static_cast<size_t>(point - length));
    return out + (point - length);
  }
  // The point falls inside the digits: 12.5 has the digits 125 and `point` 2, so "12" goes before
  // it and "5" after it.
  std::memcpy(out, digits, static_cast<size_t>(point));
  out += point;
  *out++ = '.';
  std::memcpy(out, digits + point, static_cast<size_t>(length - point));
  return out + (length - point);
}

}  // namespace

std::string decimal_text(double value) {
  char text[DECIMAL_SIZE];
  // The string is made from the start and end pointers, since put_decimal writes no null. A value
  // that is not finite gives an empty string.
  return std::string(text, put_decimal(text, shortest_of(value)));
}

// Converting a value to its digits is done here once for each cell, so a caller that writes both
// the CSV and the JSON can pass the same object to csv_rows and json_feed instead of converting
// twice.
row_numbers::row_numbers(const feed_report& report) {
  numbers_.reserve(report.budget.rows.size() * COLUMNS);
  for (const dish_figures& d : report.budget.rows) {
    // The order of this list is what gives a column its number. csv_header's names and the table
    // in append_rows_json depend on it, and it must hold exactly COLUMNS values, or the rows after
    // the first would shift. Efficiencies are stored in percent already, so neither writer scales
    // them.
    for (double v : {d.shift, d.half_angle, d.fd_ratio, d.edge_db, d.rim_db,
                     100 * d.classic.no_phase, 100 * d.classic.illum, 100 * d.classic.spill,
                     100 * d.classic.block, 100 * d.classic.with_phase, 100 * d.bor1.spillover,
                     100 * d.bor1.polarization, 100 * d.bor1.illumination, 100 * d.bor1.phase,
                     100 * d.bor1.blockage, 100 * d.bor1.aperture, d.classic_gain_dbi,
                     d.bor1_gain_dbi, 100 * d.surface}) {
      numbers_.push_back(shortest_of(v));
    }
  }
}

// After the optional frequency come 19 names, one for each value that row_numbers stores for a row
// and in the same order.
std::string csv_header(bool frequency) {
  std::string out = frequency ? "frequency_MHz," : "";
  out +=
      "shift_wavelengths,half_angle_deg,f_over_D,edge_dB,rim_illumination_dB,"
      "classic_total_percent,classic_illumination_percent,classic_spillover_percent,"
      "classic_blockage_percent,classic_with_phase_percent,bor1_spillover_percent,"
      "bor1_polarization_percent,bor1_illumination_percent,bor1_phase_percent,"
      "bor1_blockage_percent,bor1_aperture_percent,classic_gain_dBi,bor1_gain_dBi,"
      "surface_percent\n";
  return out;
}

// For a caller that needs the CSV alone: the digits are found for this call and then dropped.
std::string csv_rows(const feed_report& report, bool frequency) {
  return csv_rows(report, frequency, row_numbers(report));
}

// `numbers` must have been made from the same report, since the frequency comes from `report` and
// the rest of the row from `numbers`.
std::string csv_rows(const feed_report& report, bool frequency, const row_numbers& numbers) {
  const std::string first = frequency ? decimal_text(report.feed.mhz) + "," : "";
  std::string out;
  // An estimate of 24 characters a cell spares most reallocations; it is no limit, as the string
  // grows when a cell is longer.
  out.reserve(numbers.rows() * (first.size() + 24 * row_numbers::COLUMNS));
  for (size_t r = 0; r < numbers.rows(); ++r) {
    out += first;
    for (int c = 0; c < static_cast<int>(row_numbers::COLUMNS); ++c) {
      // One character more than put_decimal can write, for the comma or newline put after it.
      char text[DECIMAL_SIZE + 1];
      char* end = put_decimal(text, numbers.at(r, c));
      *end++ = c + 1 < static_cast<int>(row_numbers::COLUMNS) ? ',' : '\n';
      out.append(text, static_cast<size_t>(end - text));
    }
  }
  return out;
}

std::string beam_csv_header(bool frequency) {
  std::string out = frequency ? "frequency_MHz," : "";
  out += "angle_deg,e_plane_co_dBi,h_plane_co_dBi,plane_45_co_dBi,plane_45_cross_dBi\n";
  return out;
}

// Gives no text for a feed without a beam, so the caller may append the result without asking
// first.
std::string beam_csv_rows(const feed_report& r, bool frequency) {
  std::string out;
  if (!r.has_beam) return out;
  const beam_pattern& b = r.beam;
  for (size_t i = 0; i < b.angle.size(); ++i) {
    std::string line = frequency ? decimal_text(r.feed.mhz) + "," : "";
    line += decimal_text(b.angle[i]);
    // The four cuts share the index of `angle` and must be at least as long. A cut with no finite
    // level at an angle leaves its cell empty.
    for (double v : {b.e_co[i], b.h_co[i], b.d45_co[i], b.d45_cross[i]}) add(line, v);
    out += line + "\n";
  }
  return out;
}

std::string sweep_csv_header(bool frequency) {
  std::string out = frequency ? "frequency_MHz," : "";
  out += "half_angle_deg,shift_wavelengths,classic_with_phase_percent,bor1_aperture_percent\n";
  return out;
}

// The half-angle is the same in each row of a feed's sweep, and the shift is what varies. A feed
// without sweep points gives no text.
std::string sweep_csv_rows(const feed_report& r, bool frequency) {
  std::string out;
  for (const sweep_point& p : r.sweep) {
    std::string line = frequency ? decimal_text(r.feed.mhz) + "," : "";
    line += decimal_text(r.sweep_half_angle);
    for (double v : {p.shift, 100 * p.figures.classic.with_phase, 100 * p.figures.bor1.aperture}) {
      add(line, v);
    }
    out += line + "\n";
  }
  return out;
}

namespace {

// The optional parts of a feed's JSON, each a function of its own: the
// web page's browser compiles a function whole when it is first called, so
// that a report compiles only the parts that it writes.

[[gnu::noinline]] ordered_json sweep_json(const feed_report& r) {
  ordered_json sweep = ordered_json::array();
  for (const sweep_point& p : r.sweep) {
    // The braces make one object of the three pairs, so each point of the sweep is an element of
    // its own.
    sweep.push_back({{"shift_wavelengths", number(p.shift)},
                     {"classic_with_phase_percent", number(100 * p.figures.classic.with_phase)},
                     {"bor1_aperture_percent", number(100 * p.figures.bor1.aperture)}});
  }
  return sweep;
}

[[gnu::noinline]] ordered_json beam_json(const feed_report& r) {
  const beam_pattern& b = r.beam;
  // The figures and the beam belong together: the half-angle and the shift come from the dish that
  // beam_dish() picks, not from the best dish of either budget directly.
  const dish_figures& d = r.beam_dish();
  // A sidelobe or cross-polar peak that was not found within the span searched has no finite
  // level, and number() turns it into null.
  return {{"half_angle_deg", number(d.half_angle)},
          {"shift_wavelengths", number(d.shift)},
          {"gain_dbi", number(b.gain_dbi)},
          {"aperture_integral_gain_dbi", number(b.aperture_gain_dbi)},
          {"beamwidth_e_deg", number(b.beamwidth_e)},
          {"beamwidth_h_deg", number(b.beamwidth_h)},
          {"sidelobe_e_db", number(b.sidelobe_e_db)},
          {"sidelobe_e_deg", number(b.sidelobe_e_deg)},
          {"sidelobe_h_db", number(b.sidelobe_h_db)},
          {"sidelobe_h_deg", number(b.sidelobe_h_deg)},
          {"cross_polar_45_db", number(b.cross_db)},
          {"cross_polar_45_deg", number(b.cross_deg)}};
}

[[gnu::noinline]] ordered_json offset_json(const feed_report& r) {
  const offset_report& o = r.offset;
  // One layout serves the three budgets below: at the tilt and shift in force, at the best tilt
  // and at the best position. The type is named in the return because a lambda cannot deduce its
  // result from a bare braced list.
  auto budget = [](const offset_budget& b) {
    return ordered_json{{"spillover_percent", number(100 * b.spillover)},
                        {"polarization_percent", number(100 * b.polarization)},
                        {"illumination_percent", number(100 * b.illumination)},
                        {"phase_percent", number(100 * b.phase)},
                        {"blockage_percent", number(100 * b.blockage)},
                        {"aperture_percent", number(100 * b.aperture)},
                        {"gain_dbi", number(b.gain_dbi)},
                        {"squint_deg", number(b.squint)}};
  };
  // The rims are given twice: from the parent's axis, and from the direction in which the feed
  // points, which is the difference to the tilt. Rims at 10 and 70 degrees with a tilt of 38 give
  // 28 and 32 degrees from the feed; a tilt midway between them gives equal angles.
  return {{"focal_wavelengths", number(o.geometry.focal)},
          {"diameter_wavelengths", number(o.geometry.diameter)},
          {"clearance_wavelengths", number(o.geometry.clearance)},
          {"near_rim_deg", number(o.angles.near_rim)},
          {"far_rim_deg", number(o.angles.far_rim)},
          {"bisector_deg", number(o.angles.bisector)},
          {"half_angle_deg", number(o.angles.half_angle)},
          {"equivalent_f_over_d", number(o.angles.equivalent_fd)},
          {"near_rim_distance_wavelengths", number(o.angles.near_distance)},
          {"far_rim_distance_wavelengths", number(o.angles.far_distance)},
          {"circular", o.circular},
          {"tilt_deg", number(o.tilt)},
          {"near_rim_from_feed_deg", number(o.tilt - o.angles.near_rim)},
          {"far_rim_from_feed_deg", number(o.angles.far_rim - o.tilt)},
          {"shift_wavelengths", number(o.shift)},
          {"budget", budget(o.at)},
          {"best_tilt_deg", number(o.best_tilt)},
          {"best_tilt", budget(o.at_best_tilt)},
          {"best_shift_wavelengths", number(o.best_shift)},
          {"best_position", budget(o.at_best_shift)}};
}

[[gnu::noinline]] ordered_json match_json(const feed_report& r) {
  const feed_match& m = r.match;
  // The impedance is split into two members because JSON has no complex numbers.
  return {{"resistance_ohms", number(m.impedance.real())},
          {"reactance_ohms", number(m.impedance.imag())},
          {"z0_ohms", number(m.z0)},
          {"reflection", number(m.reflection)},
          {"vswr", number(m.vswr)},
          {"return_loss_db", number(m.return_loss_db)},
          {"excitations", r.feed.excitations}};
}

[[gnu::noinline]] ordered_json check_json(const feed_report& r) {
  // The check reaches out to the half-angle of the beam's dish, so that angle is stated beside its
  // results. A cross-polar peak that is not finite becomes null.
  return {{"half_angle_deg", number(r.beam_dish().half_angle)},
          {"field_difference_db", number(r.check.field_difference_db)},
          {"co_difference_db", number(r.check.co_difference_db)},
          {"nec_cross_polar_db", number(r.check.nec_cross_db)},
          {"bor1_cross_polar_db", number(r.check.bor1_cross_db)},
          {"holds", r.check_holds}};
}

[[gnu::noinline]] ordered_json noise_json(const feed_report& r) {
  ordered_json noise = ordered_json::array();
  for (const noise_budget& n : r.noise) {
    // The sky, ground and receiver temperatures are repeated in each element, so an elevation can
    // be read without the others.
    noise.push_back({{"elevation_deg", number(n.elevation)},
                     {"sky_k", number(n.sky_k)},
                     {"ground_k", number(n.ground_k)},
                     {"e_plane", n.e_plane_vertical ? "vertical" : "horizontal"},
                     {"through_dish_k", number(n.through_dish_k)},
                     {"spillover_ground_k", number(n.spill_ground_k)},
                     {"spillover_sky_k", number(n.spill_sky_k)},
                     {"antenna_k", number(n.antenna_k)},
                     {"receiver_k", number(n.receiver_k)},
                     {"g_over_t_db_per_k", number(n.g_over_t_db)}});
  }
  return noise;
}

// Builds the tree that json_feed dumps. The optional parts are added only where the report has
// them, so a reader must test for a member's presence, not for null.
ordered_json feed_json(const feed_report& r) {
  ordered_json f;
  // A frequency of 0 stands for one that is not known and becomes null; summary_text leaves out
  // its line in the same case.
  f["frequency_mhz"] = r.feed.mhz > 0 ? number(r.feed.mhz) : ordered_json(nullptr);
  f["dish_wavelengths"] = number(r.request.dish_diameter);
  f["feed_wavelengths"] = number(r.request.feed_diameter);
  f["e_plane"] = plane_json(r.budget.estimate.e_plane);
  f["h_plane"] = plane_json(r.budget.estimate.h_plane);
  f["phase_center_wavelengths"] = number(r.budget.estimate.center);
  f["shift_from"] = shift_word(r.shift_from);
  f["shift_wavelengths"] = number(r.budget.shift);
  f["classic"] = answer_json(r.budget.classic);
  f["bor1"] = answer_json(r.budget.bor1);
  f["rows"] = ROWS_MARK;  // json_feed writes them in its place
  if (r.has_sweep) {
    f["sweep_half_angle_deg"] = number(r.sweep_half_angle);
    f["sweep"] = sweep_json(r);
  }
  // The comparison is false for NaN as well as for 0, so neither gives a "surface" member.
  if (r.surface_rms > 0) {
    f["surface"] = {{"rms_wavelengths", number(r.surface_rms)},
                    {"ruze_percent", number(100 * ruze_factor(r.surface_rms))}};
  }
  if (r.has_beam) f["beam"] = beam_json(r);
  if (r.has_offset) f["offset"] = offset_json(r);
  if (r.has_match) f["match"] = match_json(r);
  if (r.has_check) f["bor1_check"] = check_json(r);
  if (!r.noise.empty()) f["noise"] = noise_json(r);
  return f;
}

}  // namespace

// Returns the start of a document that is not yet closed. The text has to be followed by
// json_feed's pieces, if there are feeds, and then by json_tail.
std::string json_head(const report_sources& sources) {
  ordered_json root;
  root["program"] = "parabeff-report";
  root["version"] = "1.1";
  ordered_json inputs;
  // The feed comes either from one NEC file or from a pair of files, one for each plane, and only
  // the names that apply are written.
  if (!sources.nec_file.empty()) {
    inputs["nec_file"] = sources.nec_file;
  } else {
    inputs["e_plane_file"] = sources.e_file;
    inputs["h_plane_file"] = sources.h_file;
  }
  inputs["nec_phase_sign"] = sources.sign.nec;
  inputs["phase_sign_reason"] = sources.sign.reason;
  root["inputs"] = inputs;
  // A name that is not UTF-8 (a Latin-1 file name, say) cannot stand in
  // JSON as it is: each byte that is not UTF-8 becomes U+FFFD.
  std::string text = root.dump(2, ' ', false, ordered_json::error_handler_t::replace);
  // With the closing brace cut off, the object can go on: the return adds the comma after "inputs"
  // and opens the array by hand, so that feeds can be appended one at a time without holding them
  // all in one tree.
  text.erase(text.size() - 2);  // the closing "\n}"
  return text + ",\n  \"feeds\": [";
}

// For a caller that writes no CSV beside the JSON: the digits of the rows are found for this call
// alone.
std::string json_feed(const feed_report& report, bool first) {
  return json_feed(report, first, row_numbers(report));
}

std::string json_feed(const feed_report& report, bool first, const row_numbers& numbers) {
  // Indented as an element of the "feeds" array of the document: dumped
  // as the one element of such an array, whose head and tail are cut off.
  ordered_json wrapper;
  wrapper["feeds"] = ordered_json::array({feed_json(report)});
  // Unlike the dump in json_head, this one throws on a string that is not UTF-8. A file name added
  // to feed_json would need the replacing handler here too.
  const std::string text = wrapper.dump(2);
  // These are the lengths of what dump(2) puts around the one element: 19 characters before its
  // opening brace and 6 after its closing one. The -1 takes off the null that ends a literal.
  // Another indentation in the dump would make both wrong.
  constexpr size_t HEAD = sizeof "{\n  \"feeds\": [\n    " - 1;
  constexpr size_t TAIL = sizeof "\n  ]\n}" - 1;
  // The rows' text where the mark stands (the feed's member "rows", the
  // only place the mark can stand as a whole value: any other string
  // holding it is quoted around it).
  const std::string mark = std::string("\"rows\": \"") + ROWS_MARK + "\"";
  // The search is for the name and the value together, and finds the position of the quote that
  // opens "rows".
  const size_t at = text.find(mark);
  // Gives back the line break and the four spaces that were cut off with the head, after a comma
  // for each feed but the first.
  std::string out = first ? "\n    " : ",\n    ";
  // About 1100 characters a row are set aside in advance, an estimate that only saves copying
  // while the text grows.
  out.reserve(text.size() + report.budget.rows.size() * 1100);
  // Without the mark there is nothing to replace, and the element goes out as it was dumped.
  if (at == std::string::npos) {
    out.append(text, HEAD, text.size() - HEAD - TAIL);
    return out;
  }
  // The start of the line that holds the mark. From there to the name are only spaces, so `at -
  // line` is the indentation that append_rows_json needs.
  const size_t line = text.rfind('\n', at) + 1;
  // Steps back from the end of the match over the mark and its two quotes, 8 characters, to where
  // the value begins. The quotes must go as well, because an array takes the place of a string.
  const size_t value = at + mark.size() - (std::strlen(ROWS_MARK) + 2);
  out.append(text, HEAD, value - HEAD);
  append_rows_json(out, numbers, static_cast<int>(at - line));
  // Goes on right after the mark's closing quote and stops before the tail, so the members that
  // follow "rows" are kept and the wrapper's own brackets are not.
  out.append(text, at + mark.size(), text.size() - TAIL - (at + mark.size()));
  return out;
}

// With feeds, the bracket goes on a line of its own; without, it directly follows the one that
// json_head left open, which gives an empty array.
std::string json_tail(bool any_feed) { return any_feed ? "\n  ]\n}\n" : "]\n}\n"; }

namespace {

/// The summary's line of the phase sign.
std::string sign_line(const phase_sign_used& sign) {
  return std::string("Phase sign: ") +
         (sign.nec ? "NEC-2 (phases reversed)" : "physical optics (phases as read)") + ", " +
         sign.reason + "\n";
}

/// One budget's table of one dish per frequency: the dish, its efficiency
/// and gain at the shift in force, the budget's best shift there and what
/// it gives.
void frequency_table(std::string& out, const std::vector<feed_report>& reports, bool bor1,
                     bool given) {
  const char* name = bor1 ? "BOR1" : "classic";
  char line[320];
  // Names the budget and the dish above the table. summary_text calls this up to four times, for
  // both budgets and for the best and the given dish.
  std::snprintf(line, sizeof line, "\n%s at each frequency, %s:\n",
                given ? "The given dish" : "The best dish",
                bor1 ? "BOR1 budget (aperture efficiency with the polarization loss)"
                     : "classic budget (parabeff's table, TOTAL with phase error)");
  out += line;
  // The name of the budget is padded to 7 characters, the length of "classic", so the heading
  // keeps its width when it says "BOR1".
  std::snprintf(line, sizeof line,
                "     MHz  dish (wl)  half-angle    f/D  %7s %%  %7s dBi  %7s best shift (wl)"
                "  there %%  there dBi\n",
                name, name, name);
  out += line;
  for (const feed_report& r : reports) {
    // `bor1` and `given` choose the answer, the dish and the figures read from it; the choices
    // have to go together, or a row would mix the dish of one budget with the efficiency of the
    // other.
    const budget_answer& a = bor1 ? r.budget.bor1 : r.budget.classic;
    const dish_figures& at = given ? a.given : a.best_dish;
    const dish_figures& best = given ? a.given_best_position : a.best_position;
    auto efficiency = [&](const dish_figures& d) {
      return 100 * (bor1 ? d.bor1.aperture : d.classic.with_phase);
    };
    auto gain = [&](const dish_figures& d) { return bor1 ? d.bor1_gain_dbi : d.classic_gain_dbi; };
    // The widths are those of the heading's columns, two spaces apart; the best shift, for
    // example, takes 23 characters under a 7-character name and " best shift (wl)". A changed
    // heading needs its width changed here.
    out += fixed(r.feed.mhz, 2, 8) + "  " + fixed(r.request.dish_diameter, 3, 9) + "  " +
           fixed(at.half_angle, 1, 10) + "  " + fixed(at.fd_ratio, 3, 5) + "  " +
           fixed(efficiency(at), 2, 9) + "  " + fixed(gain(at), 2, 11) + "  " +
           fixed(best.shift, 3, 23) + "  " + fixed(efficiency(best), 2, 7) + "  " +
           fixed(gain(best), 2, 9) + "\n";
  }
}

/// The surface's line, when it has an error (after the frequency, when
/// there are several).
void surface_line(std::string& out, const feed_report& r, bool with_mhz = false) {
  // Written as a negation so that NaN leaves too, not only 0.
  if (!(r.surface_rms > 0)) return;
  // With the frequency, the lines of several feeds follow one another, and the caller writes the
  // blank line before the first; without it, this line brings its own.
  out += std::string(with_mhz ? "" : "\n") + "Surface" +
         (with_mhz ? " at " + fixed(r.feed.mhz, 2) + " MHz" : std::string()) + ": " +
         fixed(r.surface_rms, 4) + " wavelengths rms, Ruze factor " +
         percent(ruze_factor(r.surface_rms)) +
         " (in both budgets' efficiencies and gains)\n";
}

/// A level below the peak, or "none".
std::string below_peak(double db, double degrees, double searched) {
  // No finite level means that no peak was found within the span searched, so the text gives the
  // span instead of a level.
  if (!std::isfinite(db)) return "beyond the span of " + fixed(searched, 3) + " degrees";
  // Levels are kept relative to the main peak, negative when below it, and the sign is turned for
  // the wording: -23.5 reads "23.50 dB".
  return fixed(-db, 2) + " dB at " + fixed(degrees, 3) + " degrees";
}

/// The beam's lines.
void beam_lines(std::string& out, const feed_report& r) {
  if (!r.has_beam) return;
  const beam_pattern& b = r.beam;
  // The beam's own dish is named here, because its half-angle and shift need not be those of the
  // best dish printed above.
  const dish_figures& d = r.beam_dish();
  out += "\nBeam of the dish (" + dish_words(d) + ", feed shift " + shift_words(d.shift) +
         "): gain " + gain(b.gain_dbi) + "\n";
  out += "  -3 dB beamwidth:  E-plane " + fixed(b.beamwidth_e, 3) + ", H-plane " +
         fixed(b.beamwidth_h, 3) + " degrees\n";
  out += "  first sidelobe:   E-plane " +
         below_peak(b.sidelobe_e_db, b.sidelobe_e_deg, b.searched_deg) + ", H-plane " +
         below_peak(b.sidelobe_h_db, b.sidelobe_h_deg, b.searched_deg) + "\n";
  // There are three outcomes: a finite level is printed with its angle, a peak known to lie beyond
  // the span is said to be so, and otherwise there is no cross-polar field to report.
  out += "  cross-polar peak: " +
         (std::isfinite(b.cross_db) || b.cross_beyond
              ? below_peak(b.cross_db, b.cross_deg, b.searched_deg)
              : std::string("none")) +
         " (45-degree plane; none in the E- and H-planes)\n";
}

/// The noise table of one feed (`mhz` first when there are several).
void noise_lines(std::string& out, const feed_report& r, bool heading, bool with_mhz) {
  if (r.noise.empty()) return;
  // With several feeds, the heading is asked for with the first one only, and the rows of the
  // others continue the same table. Its temperatures and the E-plane's direction are taken from
  // the first elevation and stand for the table as a whole.
  if (heading) {
    const noise_budget& n = r.noise.front();
    out += "\nNoise (sky " + fixed(n.sky_k, 1) + " K, ground " + fixed(n.ground_k, 1) +
           " K, receiver " + fixed(n.receiver_k, 1) + " K, E-plane " +
           (n.e_plane_vertical ? "vertical" : "horizontal") + "; at the beam's dish):\n";
    out += "  (the sky one brightness at every elevation and frequency, the ground a "
           "uniform emitter below the horizon; the feed's power inside the rim sees the sky "
           "through the dish, its spillover the sky or the ground by its direction)\n";
    out += with_mhz ? "     MHz" : "";
    out += "  elevation  dish K  ground K   sky K  antenna K  G/T dB/K\n";
  }
  // The widths 11, 8, 10, 8, 11 and 10 match the heading's columns, which carry their spacing
  // within them.
  for (const noise_budget& n : r.noise) {
    if (with_mhz) out += fixed(r.feed.mhz, 2, 8);
    out += fixed(n.elevation, 1, 11) + fixed(n.through_dish_k, 2, 8) +
           fixed(n.spill_ground_k, 2, 10) + fixed(n.spill_sky_k, 2, 8) +
           fixed(n.antenna_k, 2, 11) + fixed(n.g_over_t_db, 2, 10) + "\n";
  }
}

/// The match's and the BOR1 check's lines of one feed.
void match_lines(std::string& out, const feed_report& r, double tolerance) {
  if (r.has_match) {
    const feed_match& m = r.match;
    // The sign of the reactance goes before the j and its magnitude after it: 50 - 12.5i ohms
    // prints as "50.00 - j12.50 ohms".
    out += "\nMatch: " + fixed(m.impedance.real(), 2) + (m.impedance.imag() < 0 ? " - j" : " + j") +
           fixed(std::fabs(m.impedance.imag()), 2) + " ohms: VSWR " + fixed(m.vswr, 3) +
           ", return loss " + fixed(m.return_loss_db, 2) + " dB (Z0 " + fixed(m.z0, 1) + " ohms)\n";
  }
  if (r.has_check) {
    const bor1_check& c = r.check;
    out += "BOR1 check (45-degree plane, out to the beam's half-angle of " +
           fixed(r.beam_dish().half_angle, 1) + " degrees): the field within " +
           fixed(c.field_difference_db, 2) + " dB of the BOR1 prediction (co-polar level within " +
           fixed(c.co_difference_db, 2) + " dB); cross-polar peak " +
           (std::isfinite(c.nec_cross_db) ? fixed(c.nec_cross_db, 2) + " dB" : "none") +
           " (NEC-2), " +
           (std::isfinite(c.bor1_cross_db) ? fixed(c.bor1_cross_db, 2) + " dB" : "none") +
           " (BOR1)\n";
    // The verdict comes with the report; `tolerance` is only quoted here, so it has to be the one
    // that the check was judged by.
    if (!r.check_holds) {
      out += "  over " + fixed(tolerance, 2) + " dB: the feed is not of the BOR1 form, and the "
             "polarization factor is approximate\n";
    }
  }
}

/// The match and the check, a line per frequency.
void match_table(std::string& out, const std::vector<feed_report>& reports, double tolerance) {
  // The first report decides which columns the table has, so the list must not be empty.
  const feed_report& first = reports.front();
  if (!first.has_match && !first.has_check) return;
  // The check's columns only where the output has the 45-degree plane.
  out += "\nMatch (Z0 " + fixed(first.match.z0, 1) + " ohms)" +
         (first.has_check ? " and BOR1 check (tolerance " + fixed(tolerance, 2) + " dB)" : "") +
         " at each frequency:\n";
  out += "     MHz    R ohms    X ohms    VSWR  RL dB";
  out += first.has_check ? "  field dB  co dB  cross NEC  cross BOR1  BOR1\n" : "\n";
  for (const feed_report& r : reports) {
    out += fixed(r.feed.mhz, 2, 8);
    if (r.has_match) {
      out += fixed(r.match.impedance.real(), 2, 10) + fixed(r.match.impedance.imag(), 2, 10) +
             fixed(r.match.vswr, 3, 8) + fixed(r.match.return_loss_db, 2, 7);
    } else {
      // A feed without a match still fills its four columns, with dashes of the same widths, so
      // that the check's columns stay in line.
      out += fixed(NAN, 2, 10) + fixed(NAN, 2, 10) + fixed(NAN, 3, 8) + fixed(NAN, 2, 7);
    }
    if (r.has_check) {
      out += fixed(r.check.field_difference_db, 2, 10) + fixed(r.check.co_difference_db, 2, 7) +
             fixed(r.check.nec_cross_db, 2, 11) +
             fixed(r.check.bor1_cross_db, 2, 12) + (r.check_holds ? "  yes" : "  no");
    }
    out += "\n";
  }
  // The check's half-angle, and the sentence of each frequency that fails.
  if (!first.has_check) return;
  out += "  (the BOR1 check out to the beam's half-angle of " +
         fixed(first.beam_dish().half_angle, 1) + " degrees";
  // The sentence names one half-angle. When a feed's beam has another, the wording changes to say
  // that each frequency was checked out to its own.
  bool same = true;
  for (const feed_report& r : reports) {
    same = same && r.beam_dish().half_angle == first.beam_dish().half_angle;
  }
  out += same ? ")\n" : " at the first frequency, each frequency at its own)\n";
  for (const feed_report& r : reports) {
    // Only a check that was made and failed gets a sentence; a feed without a check is passed
    // over.
    if (!r.has_check || r.check_holds) continue;
    out += "  " + fixed(r.feed.mhz, 2) + " MHz: over " + fixed(tolerance, 2) +
           " dB: the feed is not of the BOR1 form, and the polarization factor is approximate\n";
  }
}

/// The beam's table, a line per frequency.
void beam_table(std::string& out, const std::vector<feed_report>& reports) {
  // The first report stands for the list: with no beam there, the table is left out.
  if (!reports.front().has_beam) return;
  out += "\nBeam of the dish at each frequency (dB below the peak, at degrees):\n";
  out += "     MHz  gain dBi  width E  width H   sidelobe E   sidelobe H   cross 45\n";
  for (const feed_report& r : reports) {
    const beam_pattern& b = r.beam;
    // Turns the level's sign as below_peak does, but prints a dash where no peak was found, so the
    // column keeps its 7 characters.
    auto level = [](double db) { return std::isfinite(db) ? fixed(-db, 2, 7) : fixed(NAN, 2, 7); };
    out += fixed(r.feed.mhz, 2, 8) + fixed(b.gain_dbi, 2, 10) + fixed(b.beamwidth_e, 3, 9) +
           fixed(b.beamwidth_h, 3, 9) + "  " + level(b.sidelobe_e_db) + fixed(b.sidelobe_e_deg, 2, 6) +
           "  " + level(b.sidelobe_h_db) + fixed(b.sidelobe_h_deg, 2, 6) + "  " +
           level(b.cross_db) + "\n";
  }
}

}  // namespace

std::string summary_text(const std::vector<feed_report>& reports, const phase_sign_used& sign,
                         double bor1_tolerance) {
  std::string out;
  // Several frequencies of an offset dish get one summary each instead of tables, and the
  // prime-focus budgets are left out. The first report is taken to speak for the rest, here and in
  // the branch below.
  if (reports.size() > 1 && reports.front().has_offset) {
    out += sign_line(sign);
    for (const feed_report& r : reports) {
      out += "\nAt " + fixed(r.feed.mhz, 2) + " MHz:";
      out += offset_summary(r.offset);
    }
    return out;
  }
  if (reports.size() > 1) {
    out += sign_line(sign);
    const bool given = reports.front().budget.classic.has_given;
    // The classic budget comes first, then BOR1, and within each the best dish before the given
    // one.
    for (bool bor1 : {false, true}) {
      frequency_table(out, reports, bor1, false);
      if (given) frequency_table(out, reports, bor1, true);
    }
    // surface_line writes no blank line of its own when it names the frequency, so one is written
    // here, once for the group.
    if (reports.front().surface_rms > 0) out += "\n";
    for (const feed_report& r : reports) surface_line(out, r, true);
    beam_table(out, reports);
    // Only the first feed asks for the heading; all of them put the frequency in front of their
    // rows.
    for (size_t i = 0; i < reports.size(); ++i) noise_lines(out, reports[i], i == 0, true);
    match_table(out, reports, bor1_tolerance);
    return out;
  }
  // The list holds one report at most from here on, and an empty list gives an empty text.
  for (const feed_report& r : reports) {
    const feed_budget& b = r.budget;
    char line[240];
    if (r.feed.mhz > 0) {
      std::snprintf(line, sizeof line, "Frequency %.10g MHz\n", r.feed.mhz);
      out += line;
    }
    std::snprintf(line, sizeof line, "Dish %.4g wavelengths, feed %.4g wavelengths\n",
                  r.request.dish_diameter, r.request.feed_diameter);
    out += line;
    out += sign_line(sign);
    // Both planes go through one format; the pairs hold pointers, so the estimates are not copied
    // and `b` has to outlive the loop.
    for (const auto& plane : {std::make_pair("E-plane", &b.estimate.e_plane),
                              std::make_pair("H-plane", &b.estimate.h_plane)}) {
      // The text behind c_str() is a temporary that lives until the end of this statement, long
      // enough for snprintf to copy it. It must not be kept in a pointer across statements.
      std::snprintf(line, sizeof line,
                    "%s: 10 dB down at %d degrees, phase centre %s\n", plane.first,
                    plane.second->edge,
                    plane.second->usable.ok()
                        ? (shift_words(plane.second->estimate) + " toward the dish").c_str()
                        : "not estimated (0 taken)");
      out += line;
    }
    std::snprintf(line, sizeof line, "Feed shift: %s toward the dish (%s)\n",
                  shift_words(b.shift).c_str(),
                  r.shift_from == shift_choice::given  ? "given"
                  : r.shift_from == shift_choice::best ? "the best position"
                                                       : "the estimate");
    out += line;
    // The `continue` also skips the beam, noise and match lines, so for an offset dish the summary
    // ends with the offset report.
    if (r.has_offset) {
      // An offset dish: its own budget instead of the prime-focus ones.
      out += offset_summary(r.offset);
      continue;
    }
    out += "\nClassic budget (parabeff's table, TOTAL with phase error):\n";
    // The flag must match the budget passed beside it: false for the classic answer here, true for
    // the BOR1 answer below.
    budget_lines(out, b.classic, false);
    out += "\nBOR1 budget (aperture efficiency with the polarization loss):\n";
    budget_lines(out, b.bor1, true);
    surface_line(out, r);
    beam_lines(out, r);
    noise_lines(out, r, true, false);
    match_lines(out, r, bor1_tolerance);
  }
  return out;
}
