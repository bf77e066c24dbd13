/*
 * Gives tests a swapped console, throwaway directories and shell-driven runs of the built program
 * and Ghostscript. A run writes its input into the test's directory, joins one command line from
 * quoted words, passes it to std::system, then reads the redirected output back from files there.
 * The Ghostscript checks work the same way but keep their logs beside the EPS file. Raw statuses
 * from these runs go through exit_status, and text results are then searched with the line
 * helpers. Runs in one directory share the same capture files, so they must follow one another and
 * not overlap.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include "run/run_failure.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace fs = std::filesystem;

// The old buffers are fetched by the same rdbuf calls that install the new ones. This relies on
// the string streams being declared before the saved pointers, since members are initialised in
// declaration order.
console_capture::console_capture(const std::string& input)
    : in_(input),
      old_in_(std::cin.rdbuf(in_.rdbuf())),
      old_out_(std::cout.rdbuf(out_.rdbuf())),
      old_err_(std::cerr.rdbuf(err_.rdbuf())) {
  std::cin.clear();
  // Assigning the flags replaces them all, so a fixed or scientific setting left by earlier code
  // cannot change how numbers print here.
  std::cout.flags(std::ios_base::dec | std::ios_base::skipws);
  std::cout.precision(6);
}

// The body runs before the members are destroyed, so the global streams stop using the string
// buffers while those still exist. The format returns to the defaults, not to what was set before
// the capture.
console_capture::~console_capture() {
  std::cin.rdbuf(old_in_);
  std::cout.rdbuf(old_out_);
  std::cerr.rdbuf(old_err_);
  std::cin.clear();
  std::cout.flags(std::ios_base::dec | std::ios_base::skipws);
  std::cout.precision(6);
}

// Takes the rest of the input out of the buffer, so a second call gives "".
std::string console_capture::unread() {
  std::cin.clear();
  return std::string(std::istreambuf_iterator<char>(std::cin), {});
}

temp_dir::temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "parabeff-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp overwrites the six X's in place and needs a writable, null-terminated array.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) std::abort();
  dir_ = buffer.data();
}

temp_dir::~temp_dir() {
  // With an error_code, remove_all reports a failed removal there and does not throw a filesystem
  // error out of the destructor.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

std::string temp_dir::path(const std::string& name) const {
  return dir_ + "/" + name;
}

std::string temp_dir::write(const std::string& name,
                            const std::string& text) const {
  const std::string full = path(name);
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before its path is handed out.
  std::ofstream(full, std::ios::binary) << text;
  return full;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final line end adds no empty line, but empty lines inside are kept: "a\n\nb\n" gives "a",
  // "", "b".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string line_starting(const std::string& text, const std::string& start) {
  for (const std::string& line : split_lines(text)) {
    if (line.rfind(start, 0) == 0) return line;
  }
  return "";
}

bool file_exists(const std::string& path) { return fs::exists(path); }

namespace {

std::string quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added,
      // and a new quote opened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// A run that overstays its limit still exits normally, with the 124 that timeout returns, not -1.
int exit_status(int raw) {
  if (raw == -1 || !WIFEXITED(raw)) return -1;
  return WEXITSTATUS(raw);
}

}  // namespace

run_result run_program(const temp_dir& dir,
                       const std::vector<std::string>& args,
                       const std::string& input, int seconds) {
  const std::string in_path = dir.write(".stdin", input);
  std::string command = "cd " + quote(dir.path("")) + " && timeout " +
                        std::to_string(seconds) + " " + quote(PARABEFF_BINARY);
  for (const std::string& arg : args) command += " " + quote(arg);
  // The redirections belong to the command after cd, so the relative names land in the test's
  // directory.
  command += " < " + quote(in_path) + " > .stdout 2> .stderr";
  run_result result;
  result.status = exit_status(std::system(command.c_str()));
  result.out = read_file(dir.path(".stdout"));
  result.err = read_file(dir.path(".stderr"));
  return result;
}

run_result run_shell(const temp_dir& dir, const std::string& script,
                     const std::string& input, int seconds) {
  const std::string in_path = dir.write(".stdin", input);
  // The script is quoted whole, so $PARABEFF is expanded by the inner sh, which inherits the
  // variable through timeout, and not by the outer shell.
  const std::string command =
      "cd " + quote(dir.path("")) + " && PARABEFF=" + quote(PARABEFF_BINARY) +
      " timeout " + std::to_string(seconds) + " sh -c " + quote(script) +
      " < " + quote(in_path) + " > .stdout 2> .stderr";
  run_result result;
  result.status = exit_status(std::system(command.c_str()));
  result.out = read_file(dir.path(".stdout"));
  result.err = read_file(dir.path(".stderr"));
  return result;
}

bool have_command(const char* name) {
  return std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0;
}

bool have_ghostscript() { return have_command("gs"); }

std::string render_errors(const std::string& eps_path) {
  const std::string log = eps_path + ".gs.txt";
  const std::string command =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r30 "
      "-sOutputFile=" + quote(eps_path + ".png") + " " + quote(eps_path) +
      " > " + quote(log) + " 2>&1";
  const int status = exit_status(std::system(command.c_str()));
  std::string said = read_file(log);
  // A zero exit status is not enough: the word "Error" anywhere in the log also counts as a
  // failure.
  if (status == 0 && said.find("Error") == std::string::npos) return "";
  return "gs exit " + std::to_string(status) + ": " + said;
}

namespace {

/// The four numbers after `key` in `text`, or false.
bool box_after(const std::string& text, const std::string& key, double (&box)[4]) {
  const std::string::size_type at = text.find(key);
  if (at == std::string::npos) return false;
  // Reading stops at the first word that is not a number, so a value such as "(atend)" gives
  // false. "%%BoundingBox: 30 72 580 742" gives 30, 72, 580, 742.
  std::istringstream in(text.substr(at + key.size()));
  return static_cast<bool>(in >> box[0] >> box[1] >> box[2] >> box[3]);
}

/// Runs Ghostscript on `eps_path` with `device`; returns its exit status and
/// sets `said` to all it printed.
int ghostscript(const std::string& eps_path, const char* device, std::string& said) {
  // The device is part of the log's name, so bbox and nullpage runs on one file keep separate
  // logs.
  const std::string log = eps_path + "." + device + ".txt";
  const std::string command = std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=") +
                              device + " " + quote(eps_path) + " > " + quote(log) + " 2>&1";
  const int status = exit_status(std::system(command.c_str()));
  said = read_file(log);
  return status;
}

}  // namespace

std::string outside_bounding_box(const std::string& eps_path) {
  std::string said;
  const int status = ghostscript(eps_path, "bbox", said);
  double declared[4], drawn[4];
  if (status != 0 || !box_after(read_file(eps_path), "%%BoundingBox:", declared) ||
      !box_after(said, "%%HiResBoundingBox:", drawn)) {
    return "gs exit " + std::to_string(status) + ": " + said;
  }
  // Both boxes are left, bottom, right, top. The drawn one has fractions, so a mark ending at
  // 580.3 is beyond a declared 580.
  const bool inside = drawn[0] >= declared[0] && drawn[1] >= declared[1] &&
                      drawn[2] <= declared[2] && drawn[3] <= declared[3];
  return inside ? "" : "drawn " + said + " beyond the declared box";
}

std::string ghostscript_output(const std::string& eps_path) {
  std::string said;
  const int status = ghostscript(eps_path, "nullpage", said);
  return status == 0 ? said : "gs exit " + std::to_string(status) + ": " + said;
}

int count_lines(const std::string& text, const std::string& line) {
  int count = 0;
  for (const std::string& l : split_lines(text)) count += l == line;
  return count;
}

int count_lines_ending(const std::string& text, const std::string& suffix) {
  int count = 0;
  for (const std::string& l : split_lines(text)) {
    // The length is tested first because the unsigned subtraction would wrap round for a line
    // shorter than the suffix.
    count += l.size() >= suffix.size() &&
             l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
  }
  return count;
}

void quiet_stdout() {
  // Static, so the buffer outlives this call while std::cout still points at it. The old buffer is
  // not kept.
  static std::ostringstream sink;
  std::cout.rdbuf(sink.rdbuf());
}

void must(const status& done) {
  if (!done.ok()) {
    // A non-fatal failure: the test continues after it.
    ADD_FAILURE() << "failed: " << done.why().name << " " << done.why().what << " at "
                  << done.why().at;
  }
}

void end_on(const status& done) {
  if (!done.ok()) std::exit(end_run(done.why()));
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != ".stdin" && name != ".stdout" && name != ".stderr") names.push_back(name);
  }
  // Directory iteration has no specified order, so sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}
