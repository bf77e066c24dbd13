// One opening of a page file by a graph operation: the file opened for
// appending, the page's text written to it, closed, and the first failure
// kept.
#ifndef PARABEFF_RUN_PAGE_FILE_H_
#define PARABEFF_RUN_PAGE_FILE_H_

#include <cstddef>
#include <string>

#include "plot/eps_page.h"

/// The page file `file_name` opened for appending (created, with mode 0666
/// less the umask, when missing). Each `write` goes to the file at once, in
/// as few writes as the system allows. A file that did not open takes the
/// writes and loses them.
class page_file final : public text_sink {
 public:
  explicit page_file(const std::string& file_name);
  /// Closes the file if `close` was not called.
  ~page_file();
  page_file(const page_file&) = delete;
  page_file& operator=(const page_file&) = delete;

  bool is_open() const { return descriptor_ >= 0; }
  void write(const char* text, size_t n) override;
  /// Closes the file. Returns the system's error number of the first
  /// failure of the opening, a write or the close; 0 when there was none.
  int close();

 private:
  int descriptor_ = -1;
  int error_ = 0;  ///< the first failure's error number
};

/// Keeps in `page_error` the error number `error` of a page's opening when
/// it is the first failure of the page (0 in `page_error`: none so far).
inline void keep_first_error(int& page_error, int error) {
  if (page_error == 0) page_error = error;
}

#endif  // PARABEFF_RUN_PAGE_FILE_H_
