#include "run/console_input.h"

#include <cctype>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <limits>

namespace {

/// Drops the whole rest of the current line, however long.
void discard_whole_line() {
  std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

/// True when a whole number just read goes on as a real one ("2.5", "1e3"):
/// the int read stopped inside it, so the answer is not a whole number.
bool continues_as_real(int) {
  const int next = std::cin.peek();
  return next == '.' || next == 'e' || next == 'E';
}
bool continues_as_real(double) { return false; }

template <typename T>
T ask_number(const char* prompt, bool (*accept)(T), const char* expected) {
  for (;;) {
    std::cin.clear();
    std::cout << prompt;
    T value{};
    if (std::cin >> value) {
      if (!continues_as_real(value) && accept(value)) return value;
    } else if (std::cin.eof()) {
      end_of_input(prompt);
    } else {
      std::cin.clear();
    }
    discard_whole_line();
    std::cout << ' ' << expected << '\n';
  }
}

}  // namespace

int read_char_answer() {
  int c = std::cin.get();
  if (c == std::char_traits<char>::eof()) return -1;
  return std::toupper(static_cast<unsigned char>(c));
}

void discard_rest_of_line() { std::cin.ignore(81, '\n'); }

double ask_double(const char* prompt, bool (*accept)(double),
                  const char* expected) {
  return ask_number<double>(prompt, accept, expected);
}

int ask_int(const char* prompt, bool (*accept)(int), const char* expected) {
  return ask_number<int>(prompt, accept, expected);
}

std::string ask_file_name(const char* prompt) {
  std::cin.clear();
  std::cout << prompt;
  std::string name;
  if (!(std::cin >> std::setw(MAX_FILE_NAME) >> name)) end_of_input(prompt);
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

void end_of_input(const char* what) {
  std::string question(what);
  while (!question.empty() &&
         (question.back() == ' ' || question.back() == ':')) {
    question.pop_back();
  }
  std::cout << std::flush;
  std::cerr << "\nparabeff: standard input ended with no answer to \""
            << question << "\"\n";
  std::exit(1);
}
