// The system calls of the example run and nothing else, to time beside the
// bare start-up: prints a line, reads standard input and both pattern files,
// then for each of the two pages creates it under a temporary name, appends
// the header and five graphs with an open each, swaps it with the old page
// and removes that (or renames it when there is none), and writes the
// console text. With "svg" each page's SVG copy as well, written in one
// piece under a temporary name and renamed (as --svg writes it).
//
//   syscall_floor E-FILE H-FILE [svg]   (in the folder of example.eps and sweep.eps)
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace {

char buffer[1 << 16];
char page[64000];

/// Writes `size` bytes as the file `name`: under a temporary name, then
/// exchanged with the old file (removed) or renamed to it.
bool write_whole(const std::string& name, size_t size) {
  const std::string temp = "." + name + ".floor";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0 || write(fd, page, size) != static_cast<ssize_t>(size)) return false;
  close(fd);
#ifdef RENAME_EXCHANGE
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE) == 0) {
    unlink(temp.c_str());
    return true;
  }
#endif
  return rename(temp.c_str(), name.c_str()) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3 && argc != 4) return 2;
  const bool svg = argc == 4 && std::string(argv[3]) == "svg";
  std::cout << "ready" << std::endl;
  if (read(0, buffer, sizeof buffer) < 0) return 1;
  for (int f = 1; f <= 2; ++f) {
    const int fd = open(argv[f], O_RDONLY);
    if (fd < 0) return 1;
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
  }
  for (const char* name : {"example.eps", "sweep.eps"}) {
    const std::string temp = std::string(".") + name + ".floor";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || write(fd, page, 900) != 900) return 1;
    close(fd);
    for (int graph = 0; graph < 5; ++graph) {
      fd = open(temp.c_str(), O_WRONLY | O_APPEND);
      if (fd < 0 || write(fd, page, 6000) != 6000) return 1;
      close(fd);
    }
#ifdef RENAME_EXCHANGE
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name, RENAME_EXCHANGE) == 0) {
      unlink(temp.c_str());
      continue;
    }
#endif
    if (rename(temp.c_str(), name) != 0) return 1;
  }
  if (svg && !(write_whole("example.svg", 40000) && write_whole("sweep.svg", 36000))) return 1;
  return write(1, buffer, 20000) == 20000 ? 0 : 1;
}
