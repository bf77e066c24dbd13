#include "run/page_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

page_file::page_file(const std::string& file_name) : stream_(&out_) {
  out_.descriptor =
      ::open(file_name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (out_.descriptor < 0) {
    out_.error = errno != 0 ? errno : EIO;
    stream_.setstate(std::ios::badbit);
  }
}

page_file::~page_file() { close(); }

int page_file::close() {
  if (out_.descriptor >= 0) {
    if (::close(out_.descriptor) != 0 && out_.error == 0) out_.error = errno;
    out_.descriptor = -1;
  }
  return out_.error;
}

std::streamsize page_file::descriptor_buffer::xsputn(const char* text,
                                                     std::streamsize n) {
  std::streamsize written = 0;
  while (written < n) {
    const ssize_t done = ::write(descriptor, text + written,
                                 static_cast<size_t>(n - written));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (error == 0) error = done < 0 ? errno : EIO;
      break;
    }
    written += done;
  }
  return written;
}

page_file::descriptor_buffer::int_type page_file::descriptor_buffer::overflow(
    int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char one = traits_type::to_char_type(c);
  return xsputn(&one, 1) == 1 ? c : traits_type::eof();
}
