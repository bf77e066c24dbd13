#include "output/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

std::string followed_name(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path path(name);
  std::error_code error;
  for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
    const fs::path link = fs::read_symlink(path, error);
    if (error) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path.string();
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

namespace {

/// Gives the open file `fd` the mode that `target` has, or, when `target`
/// does not exist, the mode of a new file.
void give_mode_of(int fd, const std::string& target) {
  struct stat existing;
  ::fchmod(fd, ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777
                                                       : new_file_mode());
}

/// Writes `text` into a new temporary file beside `target`; returns its
/// name, or "" with errno set.
std::string write_temporary(const std::string& target, const std::string& text) {
  const std::filesystem::path path(target);
  std::string temp =
      (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(&temp[0]);
  if (fd < 0) return "";
  give_mode_of(fd, target);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = error;
      return "";
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return "";
  }
  return temp;
}

}  // namespace

bool write_whole_files(const std::vector<file_text>& files, std::string& failed,
                       std::string& reason) {
  std::vector<std::string> targets, temps;
  auto give_up = [&](const std::string& name, int error) {
    for (const std::string& temp : temps) ::unlink(temp.c_str());
    failed = name;
    reason = std::strerror(error);
    return false;
  };
  for (const file_text& file : files) {
    const std::string target = followed_name(file.first);
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
      return give_up(file.first, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
    }
    const std::string temp = write_temporary(target, file.second);
    if (temp.empty()) return give_up(file.first, errno);
    targets.push_back(target);
    temps.push_back(temp);
  }
  for (size_t i = 0; i < temps.size(); ++i) {
    if (::rename(temps[i].c_str(), targets[i].c_str()) != 0) {
      const int error = errno;
      temps.erase(temps.begin(), temps.begin() + static_cast<long>(i));
      return give_up(files[i].first, error);
    }
  }
  return true;
}
