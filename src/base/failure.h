// The one error value of every stage, and a result that holds a value or it.
#ifndef PARABEFF_BASE_FAILURE_H_
#define PARABEFF_BASE_FAILURE_H_

#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>

/// What went wrong: each code fixes the exit status; a front end words each
/// one its own way from the fields that say where.
enum class failure_code {
  usage,             ///< a command line or an option that cannot be used
  bad_input,         ///< a file, or a line of it, that cannot be used (`what`)
  nec_output_as_pattern, ///< bad_input that is NEC-2 output given as a pattern file
  cannot_open,       ///< a file that cannot be opened for reading (`what`: the reason)
  cannot_create,     ///< an output file that cannot be created at all
  cannot_write,      ///< a file or a stream that cannot be written (`what`: the reason)
  zero_edge,         ///< the combined amplitude at a rim is not above 0 (no log)
  not_finite,        ///< a result is not a finite number
  bogus_value,       ///< a resampled value that cannot be a level or a phase (`at`)
  weak_boresight,    ///< no estimate: not above -10 dB even at boresight
  edge_at_boresight, ///< no estimate: -10 dB within a degree of boresight
  answer_refused,    ///< an answer refused where it is not asked again (`what`: which)
  input_ended,       ///< input ended before an answer (`name`: the question)
  stopped,           ///< an ending signal came: the run stops (the signal then takes its course)
  no_resources,      ///< memory used up, or another failure of the system itself (`what`)
};

/// What is wrong and where. Fields that do not apply keep their defaults;
/// the code has none: every failure says which it is.
struct failure {
  explicit failure(failure_code kind) : code(kind) {}
  failure_code code;
  std::string what;           ///< what is wrong, in words, or the answer refused
  std::string name;           ///< the file, the option or the question it is about
  int line = 0;               ///< the line of `name` (1 = the first); 0 for none
  double at = std::nan("");   ///< the half-angle or angle, degrees; NaN for none
  int step = -1;              ///< the sweep step; -1 for none

  /// 2 for a usage error, 1 for everything else.
  int exit_status() const { return code == failure_code::usage ? 2 : 1; }
};

/// The failure of `code` with the words `what` about `name`.
inline failure make_failure(failure_code code, std::string what = "", std::string name = "") {
  failure why(code);
  why.what = std::move(what);
  why.name = std::move(name);
  return why;
}

/// The failure of an exception that ends a run: memory used up ("out of
/// memory"), or another failure of the system in the exception's words.
inline failure exception_failure(const std::exception& e) {
  const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
  return make_failure(failure_code::no_resources, memory ? "out of memory" : e.what());
}

/// Nothing, or the failure that stopped it.
class [[nodiscard]] status {
 public:
  status() = default;
  status(failure why) : why_(std::move(why)) {}  // NOLINT: a failure is a status
  bool ok() const { return !why_; }
  /// The failure; only when !ok().
  const failure& why() const { return *why_; }

 private:
  std::optional<failure> why_;
};

/// A value of type T, or the failure that stopped it.
template <typename T>
class [[nodiscard]] result {
 public:
  result(T value) : held_(std::move(value)) {}        // NOLINT: a value is a result
  result(failure why) : held_(std::move(why)) {}      // NOLINT: a failure is a result
  result(status s) : held_(s.why()) {}                // only a failed status
  bool ok() const { return held_.index() == 0; }
  /// The value; only when ok().
  const T& value() const& { return std::get<0>(held_); }
  T& value() & { return std::get<0>(held_); }
  T&& value() && { return std::get<0>(std::move(held_)); }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }
  /// The failure; only when !ok().
  const failure& why() const { return std::get<1>(held_); }
  /// The status alone: ok, or the failure.
  status outcome() const { return ok() ? status() : status(why()); }

 private:
  std::variant<T, failure> held_;
};

#endif  // PARABEFF_BASE_FAILURE_H_
