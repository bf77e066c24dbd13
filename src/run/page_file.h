// One opening of a page file by a graph operation: the file opened for
// appending, written through a stream, closed, and the first failure kept.
#ifndef PARABEFF_RUN_PAGE_FILE_H_
#define PARABEFF_RUN_PAGE_FILE_H_

#include <ostream>
#include <streambuf>
#include <string>

/// The page file `file_name` opened for appending (created, with mode 0666
/// less the umask, when missing). What goes into `stream()` is written to
/// the file at once, each piece with as few writes as the system allows (no
/// buffer of its own: an EPS page object writes its text in one piece).
/// A file that did not open leaves the stream failed, and what is written
/// is lost.
class page_file {
 public:
  explicit page_file(const std::string& file_name);
  /// Closes the file if `close` was not called.
  ~page_file();
  page_file(const page_file&) = delete;
  page_file& operator=(const page_file&) = delete;

  bool is_open() const { return out_.descriptor >= 0; }
  std::ostream& stream() { return stream_; }
  /// Closes the file. Returns the system's error number of the first
  /// failure of the opening, a write or the close; 0 when there was none.
  int close();

 private:
  /// Writes what the stream is given to the descriptor.
  struct descriptor_buffer : std::streambuf {
    int descriptor = -1;
    int error = 0;  ///< the first failure's error number
    std::streamsize xsputn(const char* text, std::streamsize n) override;
    int_type overflow(int_type c) override;
  };

  descriptor_buffer out_;
  std::ostream stream_;
};

/// Keeps in `page_error` the error number `error` of a page's opening when
/// it is the first failure of the page (0 in `page_error`: none so far).
inline void keep_first_error(int& page_error, int error) {
  if (page_error == 0) page_error = error;
}

#endif  // PARABEFF_RUN_PAGE_FILE_H_
