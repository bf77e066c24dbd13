#include "run/page_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

page_file::page_file(const std::string& file_name)
    : descriptor_(::open(file_name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                         0666)) {
  if (descriptor_ < 0) error_ = errno != 0 ? errno : EIO;
}

page_file::~page_file() { close(); }

int page_file::close() {
  if (descriptor_ >= 0) {
    if (::close(descriptor_) != 0 && error_ == 0) error_ = errno;
    descriptor_ = -1;
  }
  return error_;
}

// After a failure the rest of the page is lost too: the page is not
// complete, whatever a later write does.
void page_file::write(const char* text, size_t n) {
  if (descriptor_ < 0 || error_ != 0) return;
  size_t written = 0;
  while (written < n) {
    const ssize_t done = ::write(descriptor_, text + written, n - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      error_ = done < 0 ? errno : EIO;
      return;
    }
    written += static_cast<size_t>(done);
  }
}
