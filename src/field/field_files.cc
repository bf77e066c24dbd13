/*
 * Turns text files of cuts or of tables into far_field grids, one for each frequency, and tells
 * the kind of a file from its first lines. Each call of next() goes to next_cuts or next_table,
 * which gather samples as E_theta and E_phi; finish then has field_from_samples build the grid. A
 * frequency's end shows only when the start of the next has been read, so those lines go back
 * through pending_, which read_line empties before it touches the stream. What fail and finish
 * store in failed_ is returned again by later calls; an empty optional marks the end.
 */
#include "field/field_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/decimal_text.h"
#include "base/stop_signal.h"
#include "pattern/core_math.h"
#include "pattern/grid.h"

namespace {

using complex = std::complex<double>;
constexpr double RADIAN = PI / 180;

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    // Blanks at the end of the line leave j equal to i, which must not add an empty word.
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

/// All of `words` as numbers, or false.
bool numbers_of(const std::vector<std::string>& words, std::vector<double>& numbers) {
  // Callers use one vector again and again, so it is emptied first. No words at all give true with
  // no numbers, which is why callers also check the size.
  numbers.clear();
  for (const std::string& w : words) {
    double v = 0;
    if (!read_decimal(w, v)) return false;
    numbers.push_back(v);
  }
  return true;
}

// An empty line counts as blank too.
bool blank(const std::string& line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
  // be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

/// The words of letters of `text`, in lower case.
std::set<std::string> letter_words(std::string_view text) {
  std::set<std::string> out;
  std::string word;
  for (const char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      out.insert(word);
      word.clear();
    }
  }
  // A word that runs to the end of the text has no separator after it to store it.
  if (!word.empty()) out.insert(word);
  return out;
}

// Compares whole words, so "E_co (dB), E_cross (dB)" matches through "co" and "cross", while the
// "co" inside "component" does not count.
bool names_co_and_cross(std::string_view comment) {
  const std::set<std::string> w = letter_words(comment);
  return w.count("co") && (w.count("cross") || w.count("cx") || w.count("xp"));
}

/// E_theta and E_phi from a cut's or a table's two components at `phi`
/// degrees: `kind` 1 theta/phi, 2 right/left circular, 3 Ludwig-3 co/cross.
void components(int kind, complex a, complex b, double phi, complex& et, complex& ep) {
  if (kind == 2) {
    // The factor 1/sqrt(2) keeps the power: |et|^2 + |ep|^2 = |a|^2 + |b|^2. With a = 1 and b = 0,
    // et is 0.707 and ep is -0.707j, a quarter period behind, which is right circular for the time
    // factor e^(j omega t).
    const double r = 1 / std::sqrt(2.0);
    et = (a + b) * r;
    ep = complex(0, -1) * (a - b) * r;
  } else if (kind == 3) {
    // A rotation by phi, which keeps the power as well: at phi = 0 it gives et = a and ep = b, at
    // phi = 90 it gives et = b and ep = -a.
    const double c = core_math::cos(phi * RADIAN), s = core_math::sin(phi * RADIAN);
    et = a * c + b * s;
    ep = -a * s + b * c;
  } else {
    et = a;
    ep = b;
  }
}

}  // namespace

// The first number above 0 in the text that a unit of frequency follows, in MHz, or 0 when there
// is none. "Cut 3, 14.25 GHz" gives 14250: the 3 has no unit after it, so the scan goes on.
double frequency_named(std::string_view text) {
  const std::string t = lower(text);
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    const bool starts = std::isdigit(static_cast<unsigned char>(c)) ||
                        (c == '.' && i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1])));
    // A number may not begin inside a word or another number, so the 12 of "x12 GHz" is passed
    // over.
    if (!starts || (i > 0 && (std::isalnum(static_cast<unsigned char>(t[i - 1])) || t[i - 1] == '.'))) {
      continue;
    }
    size_t j = i;
    while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '.')) ++j;
    if (j < t.size() && t[j] == 'e' && j + 1 < t.size() &&
        (std::isdigit(static_cast<unsigned char>(t[j + 1])) || t[j + 1] == '-' || t[j + 1] == '+')) {
      // The exponent is taken only when a digit follows the e and its sign; otherwise j stays
      // before the e and the number ends there.
      size_t k = j + 1;
      if (t[k] == '-' || t[k] == '+') ++k;
      if (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) {
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
        j = k;
      }
    }
    double value = 0;
    if (!read_decimal(t.substr(i, j - i), value)) {
      i = j;
      continue;
    }
    size_t u = j;
    while (u < t.size() && t[u] == ' ') ++u;
    const std::string_view rest = std::string_view(t).substr(u);
    // The unit must end where its name ends, so a longer word that begins with "hz" is not taken
    // for one. The text is already in lower case, so "GHz" and "GHZ" are alike.
    auto unit = [&](std::string_view name) {
      return rest.substr(0, name.size()) == name &&
             (rest.size() == name.size() || !std::isalpha(static_cast<unsigned char>(rest[name.size()])));
    };
    double mhz = 0;
    if (unit("ghz")) mhz = value * 1000;
    else if (unit("mhz")) mhz = value;
    else if (unit("khz")) mhz = value / 1000;
    else if (unit("hz")) mhz = value / 1e6;
    if (mhz > 0 && std::isfinite(mhz)) return mhz;
    // Goes on behind this number, so that its later digits are not tried as numbers of their own.
    i = j;
  }
  return 0;
}

// The tests run from the most distinctive to the least: NEC-2's titles anywhere in the head, then
// a table's row of six numbers, then a cut's heading of seven. `automatic` as the answer means
// that none fitted.
field_format detect_field_format(std::string_view head) {
  const std::string text(head);
  if (text.find("RADIATION PATTERNS") != std::string::npos ||
      text.find("NUMERICAL ELECTROMAGNETICS CODE") != std::string::npos) {
    return field_format::nec;
  }
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size() && lines.size() < 64) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Files with CR LF line ends leave a CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  std::vector<double> numbers;
  // A table: the first line that is neither blank nor a comment, six numbers.
  for (const std::string& line : lines) {
    if (blank(line)) continue;
    if (line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] == '#') {
      continue;
    }
    if (numbers_of(words_of(line), numbers) && numbers.size() == 6) return field_format::table;
    // Only the first line of data decides; a later row of six numbers proves nothing.
    break;
  }
  // Cuts: a line of text, then the seven numbers of the cut's heading.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (blank(lines[i])) continue;
    // The fifth and sixth numbers, ICOMP and ICUT, are codes and so must be whole. Their values
    // are checked only when the cut is read.
    if (numbers_of(words_of(lines[i + 1]), numbers) && numbers.size() >= 7 &&
        numbers[4] == std::floor(numbers[4]) && numbers[5] == std::floor(numbers[5])) {
      return field_format::cut;
    }
    break;
  }
  return field_format::automatic;
}

// The reader holds on to the caller's stream, which has to outlive it.
field_reader::field_reader(std::istream& in, const std::string& name, field_format format,
                           bool conjugate)
    : in_(in), name_(name), format_(format), conjugate_(conjugate) {}

failure field_reader::fail(int line, const std::string& what) {
  failure why = make_failure(failure_code::bad_input, what, name_);
  why.line = line;
  failed_ = why;
  return why;
}

// False only when nothing is left: a last line without a newline is still returned. Lines put back
// come first, the last one pushed before the others, each with its old number, so that counting
// goes on correctly from the stream afterwards.
bool field_reader::read_line(std::string& line, bool& too_long) {
  too_long = false;
  if (!pending_.empty()) {
    line = pending_.back().first;
    line_number_ = pending_.back().second;
    pending_.pop_back();
    return true;
  }
  line.clear();
  // An int, so that the byte 255 stays distinct from EOF.
  int c;
  bool any = false;
  while ((c = in_.get()) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() >= MAX_FIELD_LINE) {
      // The rest of the line is read and dropped, which bounds the memory used and leaves the
      // stream at the start of the next line.
      too_long = true;
      continue;
    }
    line += static_cast<char>(c);
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++line_number_;
  return true;
}

result<std::optional<far_field>> field_reader::next() {
  if (!failed_.ok()) return failed_.why();
  if (ended_) return std::optional<far_field>();
  // NEC-2 output ends here too, as does a kind that could not be detected.
  if (format_ != field_format::cut && format_ != field_format::table) {
    return fail(0, "is not a file of cuts nor a table of theta, phi and two components "
                   "(nor NEC-2 output): give its kind with --pattern-format");
  }
  return format_ == field_format::cut ? next_cuts() : next_table();
}

// Ends a block, taking the samples out of the caller's vector. No samples are a failure in the
// first block, but in a later one they are just the end of the file.
result<std::optional<far_field>> field_reader::finish(std::vector<field_sample>& samples,
                                                      double mhz, int block) {
  if (samples.empty()) {
    ended_ = true;
    if (block == 1) return fail(0, "holds no field: no rows of numbers");
    return std::optional<far_field>();
  }
  const std::string name = block > 1 ? name_ + " (frequency " + std::to_string(block) + ")" : name_;
  result<far_field> field = field_from_samples(std::move(samples), name);
  if (!field.ok()) {
    failure why = field.why();
    // The grid was built under a name that may carry the block's number; the failure reports the
    // plain file name.
    why.name = name_;
    failed_ = why;
    return why;
  }
  far_field f = std::move(field).value();
  f.mhz = mhz;
  return std::optional<far_field>(std::move(f));
}

// Reads cuts until the file ends or a heading belongs to another frequency. The cuts of one
// frequency share their thetas, and each has its own phi.
result<std::optional<far_field>> field_reader::next_cuts() {
  std::vector<field_sample> samples;
  std::set<long long> phis;
  double mhz = 0;
  double v_ini = 0, v_inc = 0;
  long v_num = 0;
  const int block = ++blocks_;
  std::string line;
  bool too_long = false;
  std::vector<double> numbers;
  while (true) {
    if (stop_requested()) return stop_failure();
    if (!read_line(line, too_long)) break;
    if (too_long) return fail(line_number_, "a line longer than 4096 characters");
    if (blank(line)) continue;
    // Kept because `line` is about to be overwritten, and both lines are needed if this cut has to
    // be put back.
    const std::string heading = line;
    const int heading_line = line_number_;
    const double named = frequency_named(heading);
    if (!read_line(line, too_long) || too_long) {
      return fail(heading_line, "a cut's text line with no line of V_INI V_INC V_NUM C ICOMP ICUT "
                                "NCOMP after it");
    }
    if (!numbers_of(words_of(line), numbers) || numbers.size() < 7) {
      return fail(line_number_, "a cut's heading needs seven numbers: V_INI V_INC V_NUM C ICOMP "
                                "ICUT NCOMP");
    }
    const int parameters_line = line_number_;
    // Copied out because the points below are read into the same vector.
    const double ini = numbers[0], inc = numbers[1], count = numbers[2], phi = numbers[3];
    const double icomp = numbers[4], icut = numbers[5], ncomp = numbers[6];
    if (icut != 1) {
      return fail(parameters_line, "ICUT " + words_of(line)[5] +
                                       ": only polar cuts (ICUT 1, theta varying at constant "
                                       "phi) are read");
    }
    if (icomp != 1 && icomp != 2 && icomp != 3) {
      return fail(parameters_line, "ICOMP " + words_of(line)[4] +
                                       ": the components are read as 1 (E_theta, E_phi), 2 "
                                       "(right and left circular) or 3 (Ludwig-3 co and cross)");
    }
    if (ncomp != 2 && ncomp != 3) {
      return fail(parameters_line, "NCOMP " + words_of(line)[6] + ": a cut holds 2 or 3 components");
    }
    // Written as !(count >= 2) so that a NaN is refused too; the tests of V_INC and the thetas
    // below do the same.
    if (!(count >= 2) || count != std::floor(count) || count > 2 * MOST_FIELD_THETAS) {
      return fail(parameters_line, "V_NUM " + words_of(line)[2] +
                                       ": a cut holds from 2 to 3602 points, a whole number");
    }
    // The last theta is V_INI + V_INC * (V_NUM - 1): 361 points from -180 in steps of 1 end at
    // 180. The 1e-6 allows for rounding in the file's decimals.
    if (!(inc > 0) || !(ini >= -180 - 1e-6) || !(ini + inc * (count - 1) <= 360 + 1e-6)) {
      return fail(parameters_line, "a cut's thetas must rise (V_INC above 0) within -180 to 360 "
                                   "degrees");
    }
    // Phi in whole millionths of a degree, so that equal angles compare equal in the set despite
    // rounding.
    const long long phi_key = std::llround(phi * 1e6);
    // Counts only when both text lines name a frequency. Without names a repeated phi marks the
    // change: cuts at 0, 45, 90, 135 and then 0 begin a new block at the second 0.
    const bool other_frequency = named > 0 && mhz > 0 && std::fabs(named - mhz) > 1e-9 * mhz;
    if (!samples.empty() && (phis.count(phi_key) || other_frequency)) {
      // The first cut of the next frequency: read again from its text line.
      pending_.emplace_back(line, parameters_line);
      // Pushed last so that read_line returns it first, then the line of parameters. This comes
      // before the thetas are compared, so the next frequency may have a different range or step.
      pending_.emplace_back(heading, heading_line);
      return finish(samples, mhz, block);
    }
    if (samples.empty()) {
      mhz = named;
      v_ini = ini;
      v_inc = inc;
      v_num = static_cast<long>(count);
    } else if (std::fabs(ini - v_ini) > 1e-6 || std::fabs(inc - v_inc) > 1e-6 ||
               static_cast<long>(count) != v_num) {
      return fail(parameters_line, "this cut has " + words_of(line)[2] + " points from " +
                                       words_of(line)[0] + " in steps of " + words_of(line)[1] +
                                       ": every cut of a frequency needs the thetas of its first");
    }
    phis.insert(phi_key);
    for (long n = 0; n < static_cast<long>(count); ++n) {
      if (!read_line(line, too_long)) {
        return fail(line_number_, "the cut of line " + std::to_string(parameters_line) +
                                      " ends after " + std::to_string(n) + " of its " +
                                      std::to_string(static_cast<long>(count)) + " points");
      }
      if (too_long) return fail(line_number_, "a line longer than 4096 characters");
      // Blank lines are not skipped inside a cut: one here has no numbers and fails. With NCOMP 3
      // six numbers are required, though only the first two components are used.
      if (!numbers_of(words_of(line), numbers) || numbers.size() < 2 * ncomp) {
        return fail(line_number_, "a point of the cut needs " + std::to_string(2 * static_cast<int>(ncomp)) +
                                      " numbers: the real and imaginary parts of each component");
      }
      complex a(numbers[0], numbers[1]), b(numbers[2], numbers[3]);
      // Conjugated before the components are converted: doing it after would turn the -j of the
      // circular case into +j and exchange right and left.
      if (conjugate_) {
        a = std::conj(a);
        b = std::conj(b);
      }
      field_sample s;
      // Multiplied out rather than summed step by step, so that rounding does not build up along
      // the cut.
      s.theta = ini + n * inc;
      s.phi = phi;
      s.line = line_number_;
      components(static_cast<int>(icomp), a, b, phi, s.e_theta, s.e_phi);
      samples.push_back(s);
      // Twice the largest grid, which leaves room for directions given twice, as where cuts from
      // -180 to 180 overlap.
      if (samples.size() > static_cast<size_t>(MOST_FIELD_POINTS) * 2) {
        return fail(line_number_, "more than two million points in one frequency");
      }
    }
  }
  return finish(samples, mhz, block);
}

// Reads rows until the file ends or a comment names a frequency after rows have been read.
// Comments matter here: they carry the frequency and the kind of the two components.
result<std::optional<far_field>> field_reader::next_table() {
  std::vector<field_sample> samples;
  const int block = ++blocks_;
  double mhz = 0;
  bool co_cross = false;
  std::string last_comment;
  std::string line;
  bool too_long = false;
  std::vector<double> numbers;
  while (read_line(line, too_long)) {
    if (stop_requested()) return stop_failure();
    if (too_long) return fail(line_number_, "a line longer than 4096 characters");
    if (blank(line)) continue;
    const size_t first = line.find_first_not_of(" \t");
    if (line[first] == '#') {
      const std::set<std::string> w = letter_words(line);
      // The comment must hold the word as well as a value with its unit, so a frequency mentioned
      // in passing does not split the table.
      const double named = w.count("frequency") || w.count("freq") ? frequency_named(line) : 0;
      if (named > 0) {
        if (!samples.empty()) {
          // Put back so that the next call finds it before any rows and takes its frequency from
          // it.
          pending_.emplace_back(line, line_number_);
          return finish(samples, mhz, block);
        }
        mhz = named;
      } else {
        last_comment = line;
      }
      continue;
    }
    const std::vector<std::string> words = words_of(line);
    if (!numbers_of(words, numbers) || numbers.size() != 6) {
      return fail(line_number_, "a row holds six numbers: theta, phi (degrees), then the "
                                "magnitude (dB) and the phase (degrees) of two components");
    }
    // Settled once, at the block's first row, from the nearest comment above it that gave no
    // frequency, usually the column titles.
    if (samples.empty()) co_cross = names_co_and_cross(last_comment);
    if (samples.size() >= static_cast<size_t>(MOST_FIELD_POINTS) * 2) {
      return fail(line_number_, "more than two million rows in one frequency");
    }
    // 300 dB is an amplitude of 10^(300/20) = 1e15, whose square is still far from overflowing a
    // double.
    if (numbers[2] > 300 || numbers[4] > 300) {
      return fail(line_number_, "a magnitude above 300 dB");
    }
    double pa = numbers[3], pb = numbers[5];
    // Negating the phase is the complex conjugate of a value given by magnitude and phase.
    if (conjugate_) {
      pa = -pa;
      pb = -pb;
    }
    // Decibels of a field amplitude, hence the 20: 20 dB gives 10 and -6 dB about 0.5.
    const complex a = core_math::polar(core_math::exp10(numbers[2] / 20), pa * RADIAN);
    const complex b = core_math::polar(core_math::exp10(numbers[4] / 20), pb * RADIAN);
    field_sample s;
    s.theta = numbers[0];
    s.phi = numbers[1];
    s.line = line_number_;
    components(co_cross ? 3 : 1, a, b, s.phi, s.e_theta, s.e_phi);
    samples.push_back(s);
  }
  return finish(samples, mhz, block);
}
