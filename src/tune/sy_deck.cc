/*
 * Reads a deck line by line and works out, or rewrites, the names its SY cards define. All three
 * entry points tell cards apart by their first two letters and split SY cards with the same
 * helper, so they agree on what a card defines. Expansion and the lookup of one value collect the
 * names in a `names` object in the order of the cards, so an expression sees the caller's values
 * and the definitions before it, not later ones. The rewriting form evaluates nothing: it puts
 * numbers in place of text.
 */
#include "tune/sy_deck.h"

#include <muParser.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <list>
#include <sstream>
#include <vector>

#include "base/decimal_text.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    // Decks with CR LF line ends would otherwise carry the CR into the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Takes at most two letters, made upper case: "gw 1" gives GW. A blank line or one that starts
// with a digit or a sign gives an empty string, which expand_deck copies as it does a comment.
std::string upper_mnemonic(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return "";
  std::string m;
  while (i < line.size() && std::isalpha(static_cast<unsigned char>(line[i])) && m.size() < 2) {
    m += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    ++i;
  }
  return m;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A line of 0 stands for the deck as a whole; lines count from 1.
failure refused(const std::string& name, int line, const std::string& what) {
  failure why = make_failure(failure_code::bad_input, what, name);
  why.line = line;
  return why;
}

/// The names and their values, as muparser sees them.
class names {
 public:
  names() = default;
  void define(const std::string& name, double value) {
    // muparser keeps the address given to DefineVar and reads the value there at each evaluation.
    // A vector could move its elements as it grows and leave the parser with dangling pointers.
    storage_.push_back(value);
    parser_.DefineVar(name, &storage_.back());
    known_[name] = &storage_.back();
  }
  bool has(const std::string& name) const { return known_.count(name) != 0; }
  /// `expression`'s value, or the words of why not.
  bool evaluate(const std::string& expression, double& value, std::string& why) {
    try {
      parser_.SetExpr(expression);
      value = parser_.Eval();
    } catch (const mu::Parser::exception_type& e) {
      why = e.GetMsg();
      return false;
    }
    // An expression can evaluate without an exception and still be infinite or NaN, as 1/0 is;
    // such a number must not reach a card.
    if (!std::isfinite(value)) {
      why = "'" + expression + "' is not a finite number";
      return false;
    }
    return true;
  }

 private:
  mu::Parser parser_;
  std::list<double> storage_;  ///< stable addresses
  std::map<std::string, double*> known_;
};

/// The definitions of an SY card: "NAME=EXPR" pieces separated by commas.
std::vector<std::pair<std::string, std::string>> definitions(const std::string& line) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string rest = trimmed(line);
  // Drops the two letters of the mnemonic: "SY S=0.2, L=2*S" leaves the pairs S with 0.2 and L
  // with 2*S. The split is at each comma, inside parentheses too, so an expression here cannot
  // hold a function of several arguments.
  rest = rest.substr(std::min(rest.size(), size_t(2)));
  std::string piece;
  std::istringstream in(rest);
  while (std::getline(in, piece, ',')) {
    const size_t eq = piece.find('=');
    if (eq == std::string::npos) {
      // A piece with no equals sign is kept with an empty expression, which expand_deck and
      // sy_value refuse.
      out.push_back({trimmed(piece), ""});
      continue;
    }
    out.push_back({trimmed(piece.substr(0, eq)), trimmed(piece.substr(eq + 1))});
  }
  return out;
}

bool valid_name(const std::string& n) {
  if (n.empty() || !(std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_')) return false;
  for (const char c : n) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

}  // namespace

result<std::string> expand_deck(const std::string& text, const std::map<std::string, double>& values,
                                const std::string& name) {
  const std::vector<std::string> lines = lines_of(text);
  if (lines.size() > static_cast<size_t>(MOST_DECK_LINES)) {
    return refused(name, 0, "more than 10000 lines: not a feed's deck");
  }
  names known;
  // Defined ahead of the cards, so an SY expression may use a varied name even above the card that
  // defines it.
  for (const auto& [n, v] : values) known.define(n, v);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string& text_line = lines[i];
    if (text_line.size() > 4096) return refused(name, line, "a line longer than 4096 characters");
    const std::string card = upper_mnemonic(text_line);
    if (card == "CM" || card == "CE" || card.empty()) {
      out += text_line + "\n";
      continue;
    }
    if (card == "SY") {
      for (const auto& [n, expression] : definitions(text_line)) {
        if (!valid_name(n) || expression.empty()) {
          return refused(name, line, "an SY card defines NAME=EXPRESSION, not '" + n + "'");
        }
        // Defining it here would replace the caller's value with the deck's. The expression is not
        // evaluated either.
        if (values.count(n)) continue;  // the search gives it
        double v = 0;
        std::string why;
        if (!known.evaluate(expression, v, why)) {
          return refused(name, line, "SY " + n + ": " + why);
        }
        known.define(n, v);
      }
      continue;
    }
    // The card's fields: expressions, written as plain numbers.
    std::istringstream in(text_line);
    std::string mnemonic, field;
    in >> mnemonic;
    std::string expanded = mnemonic;
    while (in >> field) {
      double v = 0;
      // Plain numbers skip the parser; a field that does not read as one goes through it with the
      // names known so far.
      if (!read_decimal(field, v)) {
        std::string why;
        if (!known.evaluate(field, v, why)) {
          return refused(name, line, mnemonic + " card: " + why);
        }
      }
      // Whole numbers (tags, counts, flags) stay whole.
      char number[40];
      // A tag worked out as 2*3 is written 6, and 0.22*0.5 as 0.11. Values from 1e9 up take the
      // other form, which keeps the text well inside the buffer.
      if (v == std::floor(v) && std::fabs(v) < 1e9) {
        std::snprintf(number, sizeof number, "%.0f", v);
      } else {
        std::snprintf(number, sizeof number, "%.10g", v);
      }
      expanded += std::string(" ") + number;
    }
    out += expanded + "\n";
  }
  return out;
}

// Walks the SY cards until `variable` is reached and evaluates what comes before it. With A=4 in
// `values`, the card "SY A=2, B=A*3" gives 12 for B. A definition that fails on the way gives NaN;
// those after the wanted name are not looked at.
double sy_value(const std::string& text, const std::string& variable,
                const std::map<std::string, double>& values) {
  names known;
  for (const auto& [n, v] : values) {
    // The wanted name is left out, or its own card would be passed over as known.
    if (n != variable) known.define(n, v);
  }
  for (const std::string& line : lines_of(text)) {
    if (upper_mnemonic(line) != "SY") continue;
    for (const auto& [n, expression] : definitions(line)) {
      if (!valid_name(n) || expression.empty()) return std::nan("");
      // A value given by the caller, or the first definition met, stands.
      if (known.has(n)) continue;
      double v = 0;
      std::string why;
      if (!known.evaluate(expression, v, why)) return std::nan("");
      if (n == variable) return v;
      known.define(n, v);
    }
  }
  return std::nan("");
}

std::string with_values(const std::string& text, const std::map<std::string, double>& values) {
  std::string out;
  std::map<std::string, double> left = values;
  bool first_card_seen = false;
  for (const std::string& line : lines_of(text)) {
    const std::string card = upper_mnemonic(line);
    if (!first_card_seen && card != "CM" && card != "CE" && !card.empty()) {
      first_card_seen = true;
    }
    if (card != "SY") {
      out += line + "\n";
      continue;
    }
    // The card is built anew, and expressions of names not in `values` keep their text: with
    // L=0.47, "SY S=0.22*L, L=0.5" becomes "SY S=0.22*L, L=0.47", and S still follows L.
    std::string rebuilt = "SY";
    bool any = false;
    for (const auto& [n, expression] : definitions(line)) {
      std::string e = expression;
      if (values.count(n)) {
        char number[40];
        std::snprintf(number, sizeof number, "%.10g", values.at(n));
        e = number;
        // What stays in `left` has no SY card and gets one below.
        left.erase(n);
      }
      rebuilt += std::string(any ? ", " : " ") + n + "=" + e;
      any = true;
    }
    out += rebuilt + "\n";
  }
  // Names without an SY card of their own: one card at the top for them.
  if (!left.empty()) {
    std::string card = "SY";
    bool any = false;
    for (const auto& [n, v] : left) {
      char number[40];
      std::snprintf(number, sizeof number, "%.10g", v);
      card += std::string(any ? ", " : " ") + n + "=" + number;
      any = true;
    }
    // After the comment cards, before the first other card.
    std::istringstream in(out);
    std::string line, rebuilt;
    bool placed = false;
    while (std::getline(in, line)) {
      const std::string m = upper_mnemonic(line);
      if (!placed && m != "CM" && m != "CE" && !m.empty()) {
        rebuilt += card + "\n";
        placed = true;
      }
      rebuilt += line + "\n";
    }
    // A deck of nothing but comments and blank lines gets the card at its end.
    if (!placed) rebuilt += card + "\n";
    out = rebuilt;
  }
  return out;
}
