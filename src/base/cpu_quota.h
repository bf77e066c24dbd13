// The share of the processors that a control group gives the process: a
// container's CPU quota (docker --cpus, systemd's CPUQuota), which neither
// the count of the machine's processors nor the process's cores show.
#ifndef PARABEFF_BASE_CPU_QUOTA_H_
#define PARABEFF_BASE_CPU_QUOTA_H_

#include <cmath>
#include <cstdlib>
#include <string>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

/// Reads the start of the file `name` (a file of the kernel's, read in one
/// call) into `text`, at most `room` - 1 characters and a '\0' after them;
/// returns how many, or 0 where it cannot be read. Allocates nothing: it
/// serves where memory may be short.
inline size_t small_file_read(const char* name, char* text, size_t room) {
  if (room == 0) return 0;
  text[0] = '\0';
#if defined(__linux__)
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t got = ::read(fd, text, room - 1);
  ::close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  return static_cast<size_t>(got);
#else
  (void)name;
  return 0;
#endif
}

/// The text of the file `name` (at most 4 kB of it), or "" where it cannot
/// be read.
inline std::string small_file_text(const std::string& name) {
  char text[4096];
  return std::string(text, small_file_read(name.c_str(), text, sizeof text));
}

/// The processors a quota of `quota` per `period` (the same unit) gives,
/// rounded up: 0 for none (a quota not above 0, or no period).
inline unsigned quota_cores(double quota, double period) {
  if (!(quota > 0) || !(period > 0) || !std::isfinite(quota / period)) return 0;
  const double cores = std::ceil(quota / period - 1e-9);
  return cores >= 1024 ? 1024 : static_cast<unsigned>(cores < 1 ? 1 : cores);
}

/// The smaller of two processor counts, 0 standing for none.
inline unsigned fewer_cores(unsigned a, unsigned b) {
  return a == 0 ? b : b == 0 ? a : (a < b ? a : b);
}

/// The processors the CPU quota of the process's control groups gives (the
/// smallest over the group and those above it), or 0 where none is set or
/// none can be read. `groups` is the text of /proc/self/cgroup; `root` the
/// folder the hierarchies are mounted in (/sys/fs/cgroup). The unified
/// hierarchy's cpu.max ("QUOTA PERIOD" or "max PERIOD"), and the cpu
/// controller's cpu.cfs_quota_us over cpu.cfs_period_us (-1: none) in
/// the hierarchy of version 1 (mounted as cpu, or as cpu,cpuacct).
inline unsigned cgroup_quota_cores(const std::string& groups, const std::string& root) {
  unsigned cores = 0;
  // Each group on the way from `path` up to the root of a hierarchy.
  auto each_level = [](std::string path, auto&& look) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    for (;;) {
      look(path);
      if (path.empty()) return;
      path.erase(path.find_last_of('/'));  // each level begins with a slash
    }
  };
  size_t start = 0;
  while (start < groups.size()) {
    size_t end = groups.find('\n', start);
    if (end == std::string::npos) end = groups.size();
    const std::string line = groups.substr(start, end - start);
    start = end + 1;
    // "ID:CONTROLLERS:PATH"
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (path.empty() || path[0] != '/' || path.find("/..") != std::string::npos) continue;
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      each_level(path, [&](const std::string& level) {
        const std::string text = small_file_text(root + level + "/cpu.max");
        if (text.compare(0, 3, "max") == 0) return;
        char* rest = nullptr;
        const double quota = std::strtod(text.c_str(), &rest);
        if (rest == text.c_str()) return;
        cores = fewer_cores(cores, quota_cores(quota, std::strtod(rest, nullptr)));
      });
      continue;
    }
    bool has_cpu = false;
    for (size_t at = 0; at <= controllers.size();) {
      size_t comma = controllers.find(',', at);
      if (comma == std::string::npos) comma = controllers.size();
      has_cpu = has_cpu || controllers.compare(at, comma - at, "cpu") == 0;
      at = comma + 1;
    }
    if (!has_cpu) continue;
    // Mounted under its controllers' names, or as cpu (once, when that is
    // the same folder).
    const std::string named = root + "/" + controllers, plain = root + "/cpu";
    for (const std::string* mount : {&named, &plain}) {
      if (mount == &plain && plain == named) continue;
      each_level(path, [&](const std::string& level) {
        const std::string quota = small_file_text(*mount + level + "/cpu.cfs_quota_us");
        const std::string period = small_file_text(*mount + level + "/cpu.cfs_period_us");
        if (quota.empty() || period.empty()) return;
        cores = fewer_cores(cores, quota_cores(std::strtod(quota.c_str(), nullptr),
                                               std::strtod(period.c_str(), nullptr)));
      });
    }
  }
  return cores;
}

/// cgroup_quota_cores of this process (0 outside Linux).
inline unsigned process_quota_cores() {
#if defined(__linux__)
  return cgroup_quota_cores(small_file_text("/proc/self/cgroup"), "/sys/fs/cgroup");
#else
  return 0;
#endif
}

#endif  // PARABEFF_BASE_CPU_QUOTA_H_
