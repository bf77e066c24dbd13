// The page drawn as Encapsulated PostScript text.
#ifndef PARABEFF_PLOT_EPS_PAGE_H_
#define PARABEFF_PLOT_EPS_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "plot/page.h"

/// The texts of the x coordinates that pages have written, for later curves
/// and later pages to copy: the curves of a graph share their x values, and
/// so do the graphs of one kind on every page of a run. A slot, chosen by a
/// hash of the value's bits, holds the last text written whose value hashed
/// to it.
class x_text_table {
 public:
  x_text_table() = default;
  x_text_table(const x_text_table&) = delete;
  x_text_table& operator=(const x_text_table&) = delete;

 private:
  friend class eps_page;
  struct slot {
    std::uint64_t bits;  ///< the value's bits
    char text[12];       ///< the text, not terminated
    std::uint8_t length;
    std::uint8_t digits;  ///< the digits it was written with; 0: empty
  };
  /// 2^9 slots: the x values of a run's graphs (a few hundred) seldom share
  /// one.
  static constexpr int BITS = 9;
  std::unique_ptr<slot[]> slots_;  ///< made at the first lookup
};

/// Where a page's text goes, other than a stream: a file of the front end's.
class text_sink {
 public:
  /// Takes the next `n` characters of the page's text.
  virtual void write(const char* text, size_t n) = 0;

 protected:
  ~text_sink() = default;
};

/// Writes each drawing operation as its EPS lines, kept until `finish`
/// writes them to `out` (a stream or a sink) in one write; `out` is not
/// owned. What is not finished when the page object ends is dropped (as
/// when an exception ends the drawing: writing it then could throw again).
/// Coordinates are written in general notation with the digits in force
/// (6 at first), each within +-MAX_COORDINATE. With an `x_texts` table,
/// the text of each point's x is copied from there when the same value was
/// written with the same digits, and kept there when it was not; the table
/// is not owned.
class eps_page : public page {
 public:
  explicit eps_page(std::ostream& out, x_text_table* x_texts = nullptr)
      : stream_(&out), x_texts_(x_texts) {}
  explicit eps_page(text_sink& out, x_text_table* x_texts = nullptr)
      : sink_(&out), x_texts_(x_texts) {}
  ~eps_page() override = default;
  eps_page(const eps_page&) = delete;
  eps_page& operator=(const eps_page&) = delete;

  /// Writes what was drawn so far to the stream.
  void finish();

  /// Appends `text`, EPS lines made by an earlier eps_page, as it stands.
  void append_text(const std::string& text) { append(text); }
  /// The digits of the coordinates in force.
  int digits_in_force() const { return digits_; }

  /// The document comments, the `save` and the unit definitions, with
  /// `title` in the %%Title comment (escaped for PostScript).
  void begin_document(const std::string& title);
  /// The trailer: "restore", "showpage", "%%EOF".
  void end_document();

  void digits(int n) override;
  void comment(const char* text) override;
  void gsave() override;
  void grestore() override;
  void translate(double x, double y) override;
  void rotate(int degrees) override;
  void line_width(int points) override;
  void color(double r, double g, double b, bool on, const char* eps) override;
  void dash(const int* lengths, int count, bool on, const char* eps) override;
  void move_to(plot_point p) override;
  void line_to(plot_point p, bool stroke_now = false) override;
  void move_to_text(double x, double y, const char* eps) override;
  void stroke() override;
  void circle(float radius) override;
  void font(const char* name, int size) override;
  void show(const std::string& text, const char* before, const char* after,
            const std::string* eps_text = nullptr) override;
  void show_lambda(int size) override;
  void show_centered(const std::string& measured, const std::string& text, double y_inches,
                     const std::string& eps_measured, const std::string& eps_text) override;

 private:
  /// Appends a number with the digits in force, limited to the page.
  void coordinate(double value);
  /// Appends "x mm y mm ".
  void point(plot_point p);
  /// Appends the coordinate `x` by way of `x_texts_`.
  void x_coordinate(double x);
  /// Appends `n` characters (the page's text is many small pieces: a
  /// buffer of its own, grown by doubling, keeps each append a copy).
  void append(const char* text, size_t n) {
    std::memcpy(room(n), text, n);
    size_ += n;
  }
  template <size_t N>
  void append(const char (&text)[N]) {
    std::memcpy(room(N - 1), text, N - 1);  // a copy of a known size
    size_ += N - 1;
  }
  void append(const std::string& text) { append(text.data(), text.size()); }
  /// Room for `n` more characters at the end; returns where they go.
  char* room(size_t n) {
    return size_ + n <= capacity_ ? text_.get() + size_ : grow(n);
  }
  /// Makes room for `n` more characters (a buffer twice as big, or more).
  char* grow(size_t n);

  std::ostream* stream_ = nullptr;  ///< where the text goes: this
  text_sink* sink_ = nullptr;       ///< or this
  x_text_table* x_texts_;
  std::unique_ptr<char[]> text_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  int digits_ = 6;
};

/// `text` as the body of a PostScript string, safe in a comment line too:
/// "\", "(" and ")" get a backslash; control characters but the tab (line
/// ends among them) are written as octal escapes ("\012").
std::string postscript_string(const std::string& text);

#endif  // PARABEFF_PLOT_EPS_PAGE_H_
