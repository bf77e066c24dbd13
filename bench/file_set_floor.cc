// The system calls of a synced set of files and nothing else, as
// parabeff-report and parabeff-nec make theirs: prints a line, then creates
// each file under a temporary name beside it and writes it in one piece,
// starts the writing out of all (sync_file_range) and syncs each; under a
// lock on the folder exchanges each temporary with the old file (or renames
// it where there is none), removes the old files and syncs the folder.
// Timed with no file and with a run's files, the difference is what those
// files cost on this machine's disk before any text is made.
//
//   file_set_floor SIZE...   (writes floor0, floor1, ... in this folder)
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
  std::cout << "ready" << std::endl;
  struct file {
    std::string name, temp;
    int fd;
  };
  std::vector<file> files;
  for (int i = 1; i < argc; ++i) {
    const std::string text(std::strtoul(argv[i], nullptr, 10), 'x');
    const std::string name = "floor" + std::to_string(i - 1);
    const std::string temp = "." + name + ".floor";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      return 1;
    }
    files.push_back({name, temp, fd});
  }
  if (files.empty()) return 0;
  for (const file& f : files) sync_file_range(f.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  for (const file& f : files) {
    if (fsync(f.fd) != 0 || close(f.fd) != 0) return 1;
  }
  const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || flock(folder, LOCK_EX) != 0) return 1;
  std::vector<bool> exchanged;
  for (const file& f : files) {
    const bool swapped =
        renameat2(AT_FDCWD, f.temp.c_str(), AT_FDCWD, f.name.c_str(), RENAME_EXCHANGE) == 0;
    if (!swapped && rename(f.temp.c_str(), f.name.c_str()) != 0) return 1;
    exchanged.push_back(swapped);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (exchanged[i]) unlink(files[i].temp.c_str());
  }
  fsync(folder);
  close(folder);
  return 0;
}
