#include "report/report_run.h"

#include "report/whole_text.h"

#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "base/at_once.h"
#include "base/stop_signal.h"
#include "nec/nec_output.h"
#include "report/report_data.h"
#include "report/report_inputs.h"
#include "report/report_page.h"

size_t memory_sink::start(const std::string& name) {
  files.push_back({name, ""});
  return files.size() - 1;
}

void memory_sink::append(size_t file, const std::string& text) {
  bytes_ += text.size();
  if (most_bytes_ > 0 && bytes_ > most_bytes_) return;  // the report ends at room()
  files[file].second += text;
}

status memory_sink::room() const {
  if (most_bytes_ == 0 || bytes_ <= most_bytes_) return status();
  return make_failure(failure_code::bad_input,
                      "the report's files would take more than " +
                          (most_bytes_ >= 1048576 ? std::to_string(most_bytes_ / 1048576) + " MB"
                                                  : std::to_string(most_bytes_ / 1024) + " kB") +
                          " of memory: ask for fewer files, or run parabeff-report, "
                          "which writes them as it goes");
}

size_t file_set_sink::start(const std::string& name) { return set.add(name); }

void file_set_sink::append(size_t file, const std::string& text) { set.append(file, text); }

namespace {

/// `base` with `tag` (the frequency) before its extension, for the page of
/// one of several frequencies.
std::string page_name(const std::string& base, const std::string& tag) {
  const std::string::size_type dot = base.find_last_of('.');
  const std::string::size_type slash = base.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return base + tag;
  return base.substr(0, dot) + tag + base.substr(dot);
}

/// A usage failure that says `what`.
failure usage_failure(const std::string& what) {
  return make_failure(failure_code::usage, what);
}

/// The files of one run as they are named: no two the same file, none an
/// input of the run.
class file_names {
 public:
  explicit file_names(const report_options& options) {
    const std::pair<const std::string*, const char*> inputs[] = {
        {&options.e_file, "the E-plane pattern file"},
        {&options.h_file, "the H-plane pattern file"},
        {&options.nec_file, options.pattern_input ? "the pattern file" : "the NEC-2 output file"}};
    for (const auto& [input, what] : inputs) {
      if (!input->empty()) inputs_.push_back({file_key(*input), what});
    }
  }

  /// Takes `name`; or the usage failure of a clash.
  status take(const std::string& name) {
    const std::string key = file_key(name);
    if (key.empty()) return status();  // a device takes what it is given
    for (const auto& [input, what] : inputs_) {
      if (key == input) return usage_failure("the output '" + name + "' is " + what + " of this run");
    }
    const auto taken = names_.emplace(key, name);
    if (!taken.second) {
      return usage_failure("two outputs are the same file: '" + taken.first->second + "' and '" +
                           name + "'");
    }
    return status();
  }

 private:
  std::vector<std::pair<std::string, const char*>> inputs_;
  std::map<std::string, std::string> names_;
};

/// One report as it goes: the files started, each feed's part of them
/// appended as it comes.
class report_writer {
 public:
  report_writer(const report_options& options, report_sink& sink, report_outcome& outcome)
      : options_(options), sink_(sink), outcome_(outcome), names_(options),
        frequency_(!options.nec_file.empty()) {}

  /// Starts the files of fixed names; or the usage failure of a clash.
  status start() {
    for (const auto& [name, file] : {std::make_pair(&options_.csv_file, &csv_),
                                     std::make_pair(&options_.sweep_csv_file, &sweep_),
                                     std::make_pair(&options_.beam_csv_file, &beam_csv_),
                                     std::make_pair(&options_.band_csv_file, &band_csv_),
                                     std::make_pair(&options_.whole_csv_file, &whole_csv_),
                                     std::make_pair(&options_.whole_beam_csv_file, &whole_beam_csv_),
                                     std::make_pair(&options_.noise_csv_file, &noise_csv_),
                                     std::make_pair(&options_.dual_csv_file, &dual_csv_),
                                     std::make_pair(&options_.json_file, &json_)}) {
      if (name->empty()) continue;
      const status taken = names_.take(*name);
      if (!taken.ok()) return taken;
      *file = begin(*name);
    }
    for (const std::string* page : page_bases()) {
      if (page->empty()) continue;
      const status taken = names_.take(*page);
      if (!taken.ok()) return taken;
    }
    for (const std::string* page : {&options_.band_eps_file, &options_.band_svg_file}) {
      if (page->empty()) continue;
      const status taken = names_.take(*page);
      if (!taken.ok()) return taken;
    }
    if (csv_ != NONE && !options_.offset) sink_.append(csv_, csv_header(frequency_));
    if (sweep_ != NONE) sink_.append(sweep_, sweep_csv_header(frequency_));
    if (beam_csv_ != NONE) sink_.append(beam_csv_, beam_csv_header(frequency_));
    if (whole_csv_ != NONE) sink_.append(whole_csv_, whole_csv_header());
    if (whole_beam_csv_ != NONE) sink_.append(whole_beam_csv_, whole_beam_csv_header());
    if (noise_csv_ != NONE) sink_.append(noise_csv_, noise_csv_header());
    if (dual_csv_ != NONE) sink_.append(dual_csv_, dual_csv_header());
    return status();
  }

  /// The files a feed adds a text to.
  enum text_kind { JSON, CSV, SWEEP, BEAM_CSV, WHOLE_CSV, NOISE_CSV, DUAL_CSV, WHOLE_BEAM_CSV, KINDS };

  /// What one feed adds to the files (its texts are made apart from
  /// adding them, so that they may be made at once for several feeds).
  struct feed_texts {
    std::string files[KINDS];
    bool made[KINDS] = {};
    std::vector<std::string> pages;  ///< in the order of page_bases
  };

  /// The texts of `report` as the files' feed `index` (from 0).
  feed_texts texts_of(const feed_report& report, const feed_grid& grid, int index) const {
    feed_texts t;
    make_texts(report, index, [&](text_kind k, std::string&& text) {
      t.files[k] = std::move(text);
      t.made[k] = true;
    });
    t.pages = page_texts(report, grid);
    return t;
  }

  /// Adds the files' parts of one feed, each text appended as soon as it is
  /// made (the next made in the memory it leaves); or the usage failure of
  /// a page name that clashes.
  status add(feed_report& report, const feed_grid& grid, const phase_sign_used& sign) {
    make_texts(report, feeds_, [&](text_kind k, std::string&& text) { put(k, text, sign); });
    return add_pages(report, page_texts(report, grid));
  }

  /// The same with its texts made (texts_of as the feed that comes next).
  status add(feed_report& report, feed_texts texts, const phase_sign_used& sign) {
    for (int k = 0; k < KINDS; ++k) {
      if (texts.made[k]) put(static_cast<text_kind>(k), texts.files[k], sign);
    }
    return add_pages(report, std::move(texts.pages));
  }

  /// Ends the files, with the band's parts when there is one.
  status finish(const band_report* band) {
    if (json_ != NONE) {
      if (feeds_ == 0) {
        sink_.append(json_, json_head({options_.e_file, options_.h_file, options_.nec_file,
                                       outcome_.sign}));
      }
      if (band && feeds_ > 0) {
        sink_.append(json_, "\n  ],\n" + band_json(*band) + "\n}\n");
      } else {
        sink_.append(json_, json_tail(feeds_ > 0));
      }
    }
    if (band) {
      if (band_csv_ != NONE) sink_.append(band_csv_, band_csv(*band));
      const std::string title = "The band of " + options_.nec_file;
      if (!options_.band_eps_file.empty()) {
        sink_.append(begin(options_.band_eps_file), band_page_eps(*band, title));
      }
      if (!options_.band_svg_file.empty()) {
        sink_.append(begin(options_.band_svg_file), band_page_svg(*band, title));
      }
    }
    if (feeds_ == 1) return write_pages(first_pages_, "");
    return status();
  }

 private:
  static constexpr size_t NONE = static_cast<size_t>(-1);

  /// Makes the texts of `report` as the files' feed `index`, each given to
  /// `put(kind, text)` as it is made, in the order of text_kind.
  template <typename Put>
  void make_texts(const feed_report& report, int index, Put put) const {
    // The rows' numbers, worked out once for the JSON and the CSV.
    std::optional<row_numbers> numbers;
    if (json_ != NONE || (csv_ != NONE && !options_.offset)) numbers.emplace(report);
    if (json_ != NONE) put(JSON, json_feed(report, index == 0, *numbers));
    if (csv_ != NONE && options_.offset) {
      // The header waits for the first feed: its rows are over the tilt or f.
      std::string csv;
      if (index == 0) csv = offset_csv_header(report.offset.rows_over_focal, frequency_);
      csv += offset_csv_rows(report.offset, report.feed.mhz, frequency_);
      put(CSV, std::move(csv));
    } else if (csv_ != NONE) {
      put(CSV, csv_rows(report, frequency_, *numbers));
    }
    if (sweep_ != NONE) put(SWEEP, sweep_csv_rows(report, frequency_));
    if (beam_csv_ != NONE) put(BEAM_CSV, beam_csv_rows(report, frequency_));
    if (whole_csv_ != NONE && report.has_whole) {
      put(WHOLE_CSV, whole_csv_row(report.whole, report.feed.mhz));
    }
    if (noise_csv_ != NONE) put(NOISE_CSV, noise_csv_rows(report));
    if (dual_csv_ != NONE && report.has_dual) put(DUAL_CSV, dual_csv_rows(report));
    if (whole_beam_csv_ != NONE && report.has_whole) {
      put(WHOLE_BEAM_CSV, whole_beam_csv_rows(report.whole, report.feed.mhz));
    }
  }

  /// Appends a text of the kind `k` to its file (the JSON's head before the
  /// first feed's part).
  void put(text_kind k, const std::string& text, const phase_sign_used& sign) {
    const size_t files[KINDS] = {json_,      csv_,       sweep_,    beam_csv_,
                                 whole_csv_, noise_csv_, dual_csv_, whole_beam_csv_};
    if (files[k] == NONE) return;  // a file not asked for
    if (k == JSON && feeds_ == 0) {
      sink_.append(json_, json_head({options_.e_file, options_.h_file, options_.nec_file, sign}));
    }
    sink_.append(files[k], text);
  }

  /// Counts the feed added, and writes its pages (those of the first when
  /// the second comes).
  status add_pages(feed_report& report, std::vector<std::string> texts) {
    ++feeds_;
    // The pages of the first feed wait for the second: only then is it
    // known that the pages' names carry their frequencies.
    pages pages_now = {report.feed.mhz, std::move(texts)};
    if (feeds_ == 1) {
      first_pages_ = std::move(pages_now);
    } else {
      if (feeds_ == 2) {
        const status written = write_pages(first_pages_, namer_.next(first_pages_.mhz));
        if (!written.ok()) return written;
        first_pages_ = pages();
      }
      const status written = write_pages(pages_now, namer_.next(report.feed.mhz));
      if (!written.ok()) return written;
    }
    // What the files hold is not kept, but for the one feed of a report of
    // pattern files.
    if (feeds_ > 1 || frequency_) {
      report.budget.rows.clear();
      report.budget.rows.shrink_to_fit();
      report.sweep.clear();
      report.sweep.shrink_to_fit();
      for (std::vector<double>* cut : {&report.beam.angle, &report.beam.e_co, &report.beam.h_co,
                                       &report.beam.d45_co, &report.beam.d45_cross}) {
        cut->clear();
        cut->shrink_to_fit();
      }
      report.offset.rows.clear();
      report.offset.rows.shrink_to_fit();
    }
    return status();
  }

  /// The names of the pages as given: the page of graphs (EPS, SVG), the
  /// beam's page (EPS, SVG).
  std::vector<const std::string*> page_bases() const {
    return {&options_.eps_file, &options_.svg_file, &options_.beam_eps_file,
            &options_.beam_svg_file, &options_.aperture_eps_file, &options_.aperture_svg_file,
            &options_.noise_eps_file, &options_.noise_svg_file, &options_.dual_eps_file,
            &options_.dual_svg_file};
  }

  /// A feed's pages, when asked for, in the order of page_bases.
  struct pages {
    double mhz = 0;
    std::vector<std::string> texts;
  };

  std::vector<std::string> page_texts(const feed_report& report, const feed_grid& grid) const {
    const std::string title = report_title(report);
    std::vector<std::string> texts(10);
    if (report.has_offset) {
      if (!options_.eps_file.empty()) texts[0] = offset_page_eps(report, title);
      if (!options_.svg_file.empty()) texts[1] = offset_page_svg(report, title);
    } else if (!options_.eps_file.empty() && !options_.svg_file.empty()) {
      std::tie(texts[0], texts[1]) = report_pages(report, grid, title);
    } else {
      if (!options_.eps_file.empty()) texts[0] = report_page_eps(report, grid, title);
      if (!options_.svg_file.empty()) texts[1] = report_page_svg(report, grid, title);
    }
    if (!options_.beam_eps_file.empty()) texts[2] = beam_page_eps(report, title);
    if (!options_.beam_svg_file.empty()) texts[3] = beam_page_svg(report, title);
    if (report.has_whole && !options_.aperture_eps_file.empty()) texts[4] = aperture_page_eps(report, title);
    if (report.has_whole && !options_.aperture_svg_file.empty()) texts[5] = aperture_page_svg(report, title);
    if (!report.noise.empty() && !options_.noise_eps_file.empty()) texts[6] = noise_page_eps(report, title);
    if (!report.noise.empty() && !options_.noise_svg_file.empty()) texts[7] = noise_page_svg(report, title);
    if (report.has_dual && !options_.dual_eps_file.empty()) texts[8] = dual_page_eps(report, title);
    if (report.has_dual && !options_.dual_svg_file.empty()) texts[9] = dual_page_svg(report, title);
    return texts;
  }

  size_t begin(const std::string& name) {
    outcome_.names.push_back(name);
    return sink_.start(name);
  }

  status write_pages(const pages& p, const std::string& tag) {
    const std::vector<const std::string*> bases = page_bases();
    for (size_t i = 0; i < bases.size() && i < p.texts.size(); ++i) {
      if (bases[i]->empty()) continue;
      const std::string name = page_name(*bases[i], tag);
      if (!tag.empty()) {
        const status taken = names_.take(name);
        if (!taken.ok()) return taken;
      }
      sink_.append(begin(name), p.texts[i]);
    }
    return status();
  }

  const report_options& options_;
  report_sink& sink_;
  report_outcome& outcome_;
  file_names names_;
  frequency_namer namer_;
  const bool frequency_;  ///< the CSV has a frequency column
  size_t csv_ = NONE, sweep_ = NONE, beam_csv_ = NONE, band_csv_ = NONE, json_ = NONE,
         whole_csv_ = NONE, whole_beam_csv_ = NONE, noise_csv_ = NONE, dual_csv_ = NONE;
  int feeds_ = 0;
  pages first_pages_;
};

/// The usage failure of sizes that do not fit `feed`, if they do not.
status check_sizes(const report_feed& feed, const report_options& options) {
  const double mhz = feed.mhz > 0 ? feed.mhz : options.frequency_mhz;
  const status missing = missing_frequency(options, mhz);
  if (!missing.ok()) return missing;
  if (options.rim_width > 0) return status();  // the rim gives the dish, checked there
  const double dish = options.dish_metres > 0 ? options.dish_metres * mhz / LIGHT_M_MHZ
                                              : options.dish_wavelengths;
  const double blocker = options.feed_metres > 0 ? options.feed_metres * mhz / LIGHT_M_MHZ
                                                 : options.feed_wavelengths;
  if (blocker > dish) return usage_failure("the feed's diameter is larger than the dish's");
  if (options.surface_mm > 0 && options.surface_mm / 1000 * mhz / LIGHT_M_MHZ > 0.5) {
    char most[32];
    std::snprintf(most, sizeof most, "%.3f", 0.5 * LIGHT_M_MHZ / mhz * 1000);
    return usage_failure("--surface-rms-mm takes at most half a wavelength, " +
                         std::string(most) + " mm at " + decimal_text(mhz) + " MHz");
  }
  return status();
}

/// `why` about the run's input: the NEC-2 output, or the pattern files.
failure of_input(failure why, const report_options& options) {
  why.name = !options.nec_file.empty() ? options.nec_file : options.e_file + ", " + options.h_file;
  return why;
}

}  // namespace

namespace {

/// The reader of the one input file: NEC-2 output, cuts or a table.
feed_reader single_file_reader(std::istream& in, const report_options& o) {
  const field_format format = format_of(in, o.input_format);
  if (format == field_format::nec) return feed_reader(in, o.nec_file, o.cuts, o.phase_sign);
  return feed_reader(in, o.nec_file, format, o.cuts, o.phase_sign);
}

}  // namespace

struct report_session::state {
  state(const report_options& o, std::istream* e_in, std::istream* h_in, std::istream* nec_in,
        report_sink& sink, feeds_kept kept)
      : options(o),
        kept(kept),
        reader(o.nec_file.empty() ? feed_reader(*e_in, o.e_file, *h_in, o.h_file, o.phase_sign)
                                  : single_file_reader(*nec_in, o)),
        writer(o, sink, outcome), sink(sink) {
    outcome.summary = summary_lines(o.bor1_tolerance);
  }

  /// Ends the report on `why`.
  bool stop(const status& why) {
    outcome.stopped = why;
    outcome.reports.clear();
    outcome.feeds_mhz.clear();
    outcome.summary = summary_lines(options.bor1_tolerance);
    stopped = true;
    return false;
  }

  /// A frequency read ahead of its turn: as the reader read it (or the end,
  /// or the failure of the reading), and its feed, report and files' texts
  /// when they were made ahead.
  struct read_ahead {
    result<std::optional<feed_reader::read_frequency>> read{
        std::optional<feed_reader::read_frequency>()};
    std::optional<feed_reader::made_feed> made;
    std::optional<result<feed_report>> report;
    std::optional<report_writer::feed_texts> texts;
  };

  /// The checks of the `count`th feed before it is evaluated, in their
  /// order: the run's work, the sizes, the whole pattern its options need.
  status checked(const report_feed& feed, int count) const {
    const status bounded = check_work(options, count);
    if (!bounded.ok()) return bounded;
    const status sizes = check_sizes(feed, options);
    if (!sizes.ok()) return sizes;
    // A circular feed at a prime-focus dish is a whole pattern's: without
    // one, --circular would change nothing.
    if (!feed.whole && (options.wants_whole_outputs() || (options.circular && !options.offset))) {
      return make_failure(
          failure_code::usage,
          "--feed-offset, --beam-phi, --whole-csv, --whole-beam-csv, --aperture-svg/eps and "
          "--circular at a prime-focus dish need the feed's whole pattern, and the phis of " +
              options.nec_file + " at " + decimal_text(feed.mhz) +
              " MHz do not go round the circle (an RP card with a phi every 5 degrees gives it)");
    }
    return status();
  }

  /// Reads the next frequencies, a core's worth (one for a report of one
  /// feed alone), up to the end or a failure, and makes at once the feeds,
  /// reports and files' texts of those whose checks pass, each the one it
  /// would be alone (the same bits, in any order); the reader takes them in
  /// their turn.
  void read_next(int done) {
    const size_t most = options.only_feed >= 0 ? 1 : threads_at_once();
    while (ahead.size() < most) {
      read_ahead a;
      a.read = reader.read_next();
      const bool last = !a.read.ok() || !*a.read;
      ahead.push_back(std::move(a));
      if (last || stop_requested()) break;
    }
    std::vector<size_t> frequencies;
    for (size_t i = 0; i < ahead.size(); ++i) {
      if (ahead[i].read.ok() && *ahead[i].read) frequencies.push_back(i);
    }
    // A thread costs about a fifth of a bare start-up to start: two
    // frequencies are worked out in their turn.
    if (frequencies.size() < 3) return;
    for_each_at_once(frequencies.size(), [&](size_t k) {
      const size_t i = frequencies[k];
      read_ahead& a = ahead[i];
      if (stop_requested()) return;
      a.made = reader.make(**a.read);
      if (!a.made->feed.ok()) return;
      const report_feed& feed = **a.made->feed;
      if (!checked(feed, done + static_cast<int>(i) + 1).ok()) return;
      a.report = evaluate_report(feed, options);
      if (a.report->ok()) {
        a.texts = writer.texts_of(a.report->value(), feed.planes, done + static_cast<int>(i));
      }
    });
  }

  /// The next feed in its turn: from the reader, or read ahead.
  result<std::optional<report_feed>> next_feed(read_ahead& taken, int done) {
    if (!reader.reads_frequencies()) return reader.next();
    if (ahead.empty()) read_next(done);
    taken = std::move(ahead.front());
    ahead.pop_front();
    if (!taken.read.ok() || !*taken.read) {
      reader.end_read();
      if (!taken.read.ok()) return taken.read.why();
      return std::optional<report_feed>();
    }
    if (taken.made) return reader.take(std::move(*taken.made));
    return reader.take(reader.make(**taken.read));
  }

  const report_options& options;
  feeds_kept kept;
  report_outcome outcome;
  feed_reader reader;
  std::deque<read_ahead> ahead;
  report_writer writer;
  const report_sink& sink;
  /// With --band: every feed, as the search takes it (a deque: no room
  /// held in reserve as a vector grows).
  std::deque<band_input> band_inputs;
  bool stopped = false;
  bool ended = false;
  int skipped = 0;  ///< feeds read past, for options.only_feed
};

report_session::report_session(const report_options& options, std::istream* e_in,
                               std::istream* h_in, std::istream* nec_in, report_sink& sink,
                               feeds_kept kept) {
  // The names as given are checked before anything is read: the pattern
  // files are read as the reader is made, but nothing of them is used.
  state_.reset(new state(options, e_in, h_in, nec_in, sink, kept));
  const status started = state_->writer.start();
  if (!started.ok()) state_->stop(started);
}

report_session::~report_session() = default;

bool report_session::step() {
  state& s = *state_;
  if (s.stopped || s.ended) return false;
  if (stop_requested()) return s.stop(stop_failure());
  if (s.options.only_feed >= 0) {
    // One feed of the input only: those before it read past, none after.
    if (feeds_ >= 1) {
      s.ended = true;
      return false;
    }
    while (s.skipped < s.options.only_feed) {
      const result<std::optional<report_feed>> past = s.reader.next();
      if (!past.ok() || !*past) {
        s.ended = true;
        if (!past.ok()) return s.stop(past.outcome());
        return false;
      }
      ++s.skipped;
      if (stop_requested()) return s.stop(stop_failure());
    }
  }
  state::read_ahead taken;
  const result<std::optional<report_feed>> next = s.next_feed(taken, feeds_);
  if (!next.ok() || !*next) {
    s.ended = true;
    if (!next.ok()) return s.stop(next.outcome());
    return false;
  }
  const report_feed& feed = **next;
  s.outcome.sign = s.reader.sign();
  const status checked = s.checked(feed, feeds_ + 1);
  if (!checked.ok()) return s.stop(checked);
  result<feed_report> report =
      taken.report ? std::move(*taken.report) : evaluate_report(feed, s.options);
  if (!report.ok()) return s.stop(report.outcome());
  if (s.options.wants_band()) {
    s.band_inputs.push_back(
        {{feed.mhz, report->request, report->has_match, report->match}, evaluated(feed.planes)});
  }
  const status added = taken.texts
                           ? s.writer.add(report.value(), std::move(*taken.texts), s.reader.sign())
                           : s.writer.add(report.value(), feed.planes, s.reader.sign());
  if (!added.ok()) return s.stop(added);
  if (report->has_whole) report.value().whole.drop_samples();  // its files have them
  const status room = s.sink.room();
  if (!room.ok()) return s.stop(of_input(room.why(), s.options));
  s.outcome.feeds_mhz.push_back(report->feed.mhz);
  std::vector<feed_report>& reports = s.outcome.reports;
  if (reports.empty()) {
    reports.push_back(std::move(report).value());
    s.outcome.summary.add(reports.front(), reports.front());
  } else {
    s.outcome.summary.add(reports.front(), *report);
    if (s.kept == feeds_kept::all) reports.push_back(std::move(report).value());
  }
  ++feeds_;
  return true;
}

report_outcome report_session::finish() {
  state& s = *state_;
  while (step()) {
  }
  s.outcome.warnings = s.reader.warnings();
  s.outcome.bor1_tolerance = s.options.bor1_tolerance;
  if (!s.stopped && !s.band_inputs.empty()) {
    result<band_report> band = evaluate_band(s.band_inputs, s.options);
    s.band_inputs.clear();
    if (band.ok()) {
      s.outcome.has_band = true;
      s.outcome.band = std::move(band).value();
    } else {
      s.stop(band.outcome());
    }
  }
  if (!s.stopped) {
    s.outcome.sign = s.reader.sign();
    const status finished = s.writer.finish(s.outcome.has_band ? &s.outcome.band : nullptr);
    if (!finished.ok()) s.stop(finished);
    const status room = s.sink.room();
    if (!s.stopped && !room.ok()) s.stop(of_input(room.why(), s.options));
  }
  return std::move(s.outcome);
}

std::string report_summary(const report_outcome& outcome) {
  std::string text = outcome.summary.text(
      outcome.reports.empty() ? nullptr : &outcome.reports.front(), outcome.sign);
  if (outcome.has_band) text += band_summary(outcome.band);
  return text;
}

report_outcome run_report(const report_options& options, std::istream* e_in,
                          std::istream* h_in, std::istream* nec_in, report_sink& sink,
                          feeds_kept kept) {
  return report_session(options, e_in, h_in, nec_in, sink, kept).finish();
}
