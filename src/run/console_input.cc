#include "run/console_input.h"

#include <cctype>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>

namespace {

/// Whether a refused answer ends the run (answers from a file or a pipe)
/// instead of asking again (answers typed at a terminal).
bool refusal_ends_run = false;

/// Characters of a refused answer that its message quotes.
constexpr std::string::size_type QUOTED = 80;

/// Drops the whole rest of the current line, however long; returns its
/// first QUOTED characters (without a carriage return at the line's end).
std::string rest_of_line() {
  std::string rest;
  for (int c = std::cin.get(); c != std::char_traits<char>::eof() && c != '\n';
       c = std::cin.get()) {
    if (rest.size() <= QUOTED) rest.push_back(static_cast<char>(c));
  }
  if (!rest.empty() && rest.back() == '\r') rest.pop_back();
  return rest;
}

/// Passes the characters of another stream buffer through, one at a time,
/// and keeps those taken: what a number read consumed of an answer. It
/// holds no characters of its own, so the buffer it reads from can be put
/// back at any point without losing one.
class recording_buffer : public std::streambuf {
 public:
  explicit recording_buffer(std::streambuf* source) : source_(source) {}
  const std::string& taken() const { return taken_; }

 protected:
  int_type underflow() override { return source_->sgetc(); }
  int_type uflow() override {
    const int_type c = source_->sbumpc();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      taken_.push_back(traits_type::to_char_type(c));
    }
    return c;
  }

 private:
  std::streambuf* source_;
  std::string taken_;
};

/// The answer as typed: without the line ends and blanks skipped before it.
std::string answer_text(const std::string& taken, const std::string& rest) {
  const std::string::size_type start = taken.find_first_not_of(" \t\r\n\v\f");
  std::string answer = (start == std::string::npos ? std::string() : taken.substr(start)) + rest;
  if (answer.size() > QUOTED) answer = answer.substr(0, QUOTED - 3) + "...";
  return answer;
}

/// A digit, a comma, a digit: a number written with a decimal comma.
bool has_decimal_comma(const std::string& answer) {
  for (std::string::size_type i = 1; i + 1 < answer.size(); ++i) {
    if (answer[i] == ',' && std::isdigit(static_cast<unsigned char>(answer[i - 1])) &&
        std::isdigit(static_cast<unsigned char>(answer[i + 1]))) {
      return true;
    }
  }
  return false;
}

/// True when the number just read is followed by a blank, a line end or the
/// end of input: in "12,97" or "10m" the read stopped inside the answer.
bool number_ends_here() {
  const int next = std::cin.peek();
  return next == std::char_traits<char>::eof() ||
         std::isspace(static_cast<unsigned char>(next));
}

/// Turns a number read into the answer type: any double; for an int, a
/// number with no fraction ("2", "2.0", "2e0") inside the range of int.
bool convert(double real, double& value) {
  value = real;
  return true;
}
bool convert(double real, int& value) {
  if (!(real == std::trunc(real)) ||
      real < std::numeric_limits<int>::min() ||
      real > std::numeric_limits<int>::max()) {
    return false;
  }
  value = static_cast<int>(real);
  return true;
}

failure refused_answer(const char* prompt, const std::string& answer);

template <typename T>
result<T> ask_number(const char* prompt, bool (*accept)(T), const char* expected) {
  for (;;) {
    std::cin.clear();
    std::cout << prompt;
    double real = 0;
    T value{};
    recording_buffer recorder(std::cin.rdbuf());
    std::streambuf* const console = std::cin.rdbuf(&recorder);
    std::cin >> real;
    const std::ios::iostate state = std::cin.rdstate();
    std::cin.rdbuf(console);  // clears the state, which is then set again
    std::cin.setstate(state);
    if (std::cin) {
      if (number_ends_here() && convert(real, value) && accept(value)) {
        return value;
      }
    } else if (std::cin.eof()) {
      return end_of_input(prompt);
    } else {
      std::cin.clear();
    }
    const std::string answer = answer_text(recorder.taken(), rest_of_line());
    std::cout << " \"" << answer << "\": " << expected;
    if (has_decimal_comma(answer)) {
      std::cout << " A decimal comma is not read: write the number with a point.";
    }
    std::cout << '\n';
    if (refusal_ends_run) return refused_answer(prompt, answer);
  }
}

/// The question of a prompt: without its closing colon and blanks.
std::string question_of(const char* prompt) {
  std::string question(prompt);
  while (!question.empty() &&
         (question.back() == ' ' || question.back() == ':')) {
    question.pop_back();
  }
  return question;
}

failure refused_answer(const char* prompt, const std::string& answer) {
  const std::string question = question_of(prompt);
  return make_failure(failure_code::answer_refused,
                      "the answer \"" + answer + "\" to \"" + question + "\" was refused",
                      question);
}

}  // namespace

void set_refusal_ends_run(bool ends) { refusal_ends_run = ends; }
bool refusal_ends_run_now() { return refusal_ends_run; }

int read_char_answer() {
  int c = std::cin.get();
  if (c == std::char_traits<char>::eof()) return -1;
  return std::toupper(static_cast<unsigned char>(c));
}

void discard_rest_of_line() { std::cin.ignore(81, '\n'); }

result<double> ask_double(const char* prompt, bool (*accept)(double), const char* expected) {
  return ask_number<double>(prompt, accept, expected);
}

result<int> ask_int(const char* prompt, bool (*accept)(int), const char* expected) {
  return ask_number<int>(prompt, accept, expected);
}

result<std::string> ask_file_name(const char* prompt) {
  std::cin.clear();
  std::cout << prompt;
  std::string name;
  if (!(std::cin >> std::setw(MAX_FILE_NAME) >> name)) return end_of_input(prompt);
  return name;
}

std::string read_line_answer() {
  std::string line;
  while (static_cast<int>(line.size()) < MAX_TITLE) {
    int c = std::cin.peek();
    if (c == std::char_traits<char>::eof() || c == '\n') break;
    line.push_back(static_cast<char>(std::cin.get()));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

failure end_of_input(const char* prompt) {
  return make_failure(failure_code::input_ended, "", question_of(prompt));
}
