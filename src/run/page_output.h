// Where the page of one plot request is written, so that an existing page is
// replaced only by a complete new one.
#ifndef PARABEFF_RUN_PAGE_OUTPUT_H_
#define PARABEFF_RUN_PAGE_OUTPUT_H_

#include <string>

/// The page file of one plot request. For an output name that is a regular
/// file, or names nothing yet, the page is drawn into a temporary file in the
/// same folder, which takes the output name (the file a symbolic link points
/// to) only when the page is complete; on an error, an exit or an interrupt
/// (SIGINT, SIGTERM) the temporary file is removed and any old page stays as
/// it was. Any other name (a device such as /dev/null, a FIFO) is drawn into
/// directly. One page is pending at a time.
class page_output {
 public:
  page_output() = default;
  page_output(const page_output&) = delete;
  page_output& operator=(const page_output&) = delete;
  /// Removes the temporary file if the page was never committed.
  ~page_output();

  /// Prepares the page for `name`. Returns false, leaving every file as it
  /// was, when the page could not be written there: a folder that does not
  /// exist or cannot be written, an existing file that cannot be opened for
  /// writing.
  bool open(const std::string& name);
  /// The name that the graph operations open: the temporary file, or the
  /// output name itself when it is drawn into directly.
  const std::string& draw_name() const { return draw_name_; }
  /// Gives the complete page its output name. Returns false with errno set
  /// when the rename fails; the temporary file is then removed.
  bool commit();

 private:
  std::string draw_name_;
  std::string target_;
  bool pending_ = false;
  /// Whether a page of the output name existed when the page was prepared.
  bool replaces_ = false;
};

/// Makes SIGINT and SIGTERM remove a pending temporary page before the
/// process ends as the signal ends it, and an exit remove it too. Call once.
void install_page_cleanup();

#endif  // PARABEFF_RUN_PAGE_OUTPUT_H_
