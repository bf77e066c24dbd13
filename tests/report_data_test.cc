// The report's writers on a small hand-made report: the CSV, the JSON and
// the summary, whole and in pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/report_data.h"

namespace {

/// A report of one feed with two rows, at `mhz` (0: pattern files).
feed_report small_report(double mhz, double efficiency) {
  feed_report r;
  r.feed.mhz = mhz;
  r.request.dish_diameter = 20;
  r.request.feed_diameter = 1.5;
  // The two rows differ only in half-angle, so a 60 or a 61 in the output tells which row a figure
  // came from.
  for (int k : {60, 61}) {
    dish_figures d;
    d.half_angle = k;
    // 0.433 is 1 / (4 tan 30°), the f/D of 60 degrees. The 61-degree row holds it too, so a writer
    // that worked f/D out again from the angle would print about 0.424 there and fail the summary
    // test.
    d.fd_ratio = 0.433;
    d.shift = -0.2;
    d.classic.with_phase = efficiency;
    // One percentage point below the classic figure, so 0.7 shows as 70 in one budget and 69 in
    // the other. A NaN efficiency stays NaN through the subtraction and reaches both budgets.
    d.bor1.aperture = efficiency - 0.01;
    d.bor1.blockage = 0.98;
    d.classic_gain_dbi = 35.02;
    d.bor1_gain_dbi = 34.97;
    r.budget.rows.push_back(d);
  }
  // The classic budget takes the 60-degree row as its best and BOR1 the 61-degree one, so a
  // summary that mixed the budgets up would show the wrong angle.
  r.budget.classic.best_dish = r.budget.rows[0];
  r.budget.classic.best_position = r.budget.rows[0];
  r.budget.bor1.best_dish = r.budget.rows[1];
  r.budget.bor1.best_position = r.budget.rows[1];
  return r;
}

/// The lines of `text`.
size_t split_rows(const std::string& text) {
  // Counts newline characters, so a last line without its newline is not counted: a count of 2
  // also says that the second row is ended.
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

/// The JSON document of `reports`, from its pieces as the report writes it.
std::string document(const std::vector<feed_report>& reports, const report_sources& sources) {
  std::string out = json_head(sources);
  for (size_t i = 0; i < reports.size(); ++i) out += json_feed(reports[i], i == 0, row_numbers(reports[i]));
  return out + json_tail(!reports.empty());
}

TEST(ReportData, TheCsvHasAHeaderAndARowPerHalfAngle) {
  const std::vector<feed_report> reports = {small_report(1296, 0.8), small_report(1300, 0.7)};
  EXPECT_EQ(csv_header(true).rfind("frequency_MHz,shift_wavelengths,", 0), 0u);
  EXPECT_EQ(csv_header(false).rfind("shift_wavelengths,", 0), 0u);
  EXPECT_EQ(split_rows(csv_rows(reports[0], true, row_numbers(reports[0]))), 2u);
  const std::string row = csv_rows(reports[1], true, row_numbers(reports[1]));
  EXPECT_EQ(row.rfind("1300,-0.2,60,0.433,", 0), 0u) << row;
  EXPECT_NE(row.find(",70,"), std::string::npos) << row;  // the classic with phase, in %
  // A figure that is not a number leaves its cell empty, never "nan".
  feed_report odd = small_report(0, std::numeric_limits<double>::quiet_NaN());
  const std::string odd_row = csv_rows(odd, false, row_numbers(odd));
  EXPECT_EQ(odd_row.find("nan"), std::string::npos) << odd_row;
  EXPECT_NE(odd_row.find(",,"), std::string::npos) << odd_row;
  EXPECT_EQ(decimal_text(0), "0");
  EXPECT_EQ(decimal_text(std::numeric_limits<double>::infinity()), "");
}

// A CSV number is a plain decimal that reads back as the same double: no
// exponent, no trailing zeros, across the whole range of doubles.
TEST(ReportData, CsvNumbersReadBackAsTheSameDouble) {
  // 1e-7 and 1e21 are values that shortest-form printing usually gives an exponent. Negative zero
  // loses its sign here, and 0.1 must come out in its short form, not as the longer expansion of
  // the stored double.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"},     {-2.5, "-2.5"},           {20, "20"},
               {1e-7, "0.0000001"}, {1e21, "1000000000000000000000"},
               {123.456, "123.456"}, {-0.0, "0"},           {1.5e-5, "0.000015"}};
  for (const auto& c : cases) EXPECT_EQ(decimal_text(c.value), c.text) << c.value;
  std::mt19937_64 random(11);
  // Drawing the exponent evenly gives small and large magnitudes the same share; drawing the value
  // itself would give almost only huge numbers. Below about 2.2e-308 the doubles are subnormal and
  // hold fewer digits, and -320 reaches into them.
  std::uniform_real_distribution<double> exponent(-320, 308);
  for (int i = 0; i < 20000; ++i) {
    const double v = (i % 2 ? 1 : -1) * std::pow(10.0, exponent(random));
    if (v == 0 || !std::isfinite(v)) continue;
    const std::string text = decimal_text(v);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    // Exact equality is meant: strtod must give back the very same double, not a close one. ASSERT
    // ends the test at the first bad value instead of reporting up to 20000.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    // Only digits after a point can be superfluous; a whole number such as 1000 rightly ends in
    // zeros.
    if (text.find('.') != std::string::npos) {
      ASSERT_NE(text.back(), '0') << text;
    }
  }
}

TEST(ReportData, TheJsonInPiecesIsOneDocumentIndentedAsTheLibraryWritesIt) {
  const std::vector<feed_report> reports = {small_report(1296, 0.8), small_report(1300, 0.7)};
  const report_sources sources{"", "", "feed.out", {true, "NEC-2 output"}};
  const std::string whole = document(reports, sources);
  // ordered_json keeps the members in the order they were read. Plain json sorts them by name, and
  // its dump could then differ from the text although the layout was right.
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(whole);
  // dump(2) ends without a newline, so one is added. The comparison is byte for byte and covers
  // indentation, the commas between the pieces and the form of each number.
  EXPECT_EQ(j.dump(2) + "\n", whole);
  EXPECT_EQ(j["inputs"]["nec_file"], "feed.out");
  EXPECT_EQ(j["inputs"]["nec_phase_sign"], true);
  ASSERT_EQ(j["feeds"].size(), 2u);
  EXPECT_EQ(j["feeds"][1]["frequency_mhz"], 1300);
  EXPECT_DOUBLE_EQ(j["feeds"][1]["rows"][0]["classic"]["with_phase_percent"].get<double>(), 70);
  // Numbers of every form (exponents, negative zero, whole numbers) and a
  // feed without rows, laid out as the library lays them out.
  feed_report extreme = small_report(1e-7, 1e-300);
  // The library writes these as -0.0 and 1e+22, and the frequency above as 1e-07. The efficiency
  // of 1e-300 vanishes beside 0.01, so the BOR1 aperture of this feed is simply -0.01.
  extreme.budget.rows[0].fd_ratio = -0.0;
  extreme.budget.rows[0].edge_db = 1e22;
  extreme.budget.rows[1].shift = -123456789.125;
  feed_report bare = small_report(5, 0.5);
  // The feed keeps its best dishes and loses only its rows; the library writes an empty array as
  // [] on one line, which the search below looks for.
  bare.budget.rows.clear();
  // And rows of numbers from the whole range of doubles, of both signs.
  feed_report wide = small_report(7, 0.5);
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> exponent(-320, 308);
  wide.budget.rows.resize(60);
  for (size_t i = 0; i < wide.budget.rows.size(); ++i) {
    dish_figures& d = wide.budget.rows[i];
    // All 19 numbers of a row are set, positive in odd rows and negative in even ones. A fraction
    // above about 1.8e306 overflows when turned into a percentage, and the parse below would throw
    // if the text then held inf.
    for (double* field : {&d.shift, &d.half_angle, &d.fd_ratio, &d.edge_db, &d.rim_db,
                          &d.classic.no_phase, &d.classic.illum, &d.classic.spill,
                          &d.classic.block, &d.classic.with_phase, &d.bor1.spillover,
                          &d.bor1.polarization, &d.bor1.illumination, &d.bor1.phase,
                          &d.bor1.blockage, &d.bor1.aperture, &d.classic_gain_dbi,
                          &d.bor1_gain_dbi, &d.surface}) {
      *field = (i % 2 ? 1 : -1) * std::pow(10.0, exponent(random));
    }
  }
  const std::string forms = document({extreme, bare, wide}, sources);
  EXPECT_EQ(nlohmann::ordered_json::parse(forms).dump(2) + "\n", forms);
  EXPECT_NE(forms.find("\"rows\": []"), std::string::npos);
  // No feed: an empty list.
  const nlohmann::json none = nlohmann::json::parse(document({}, sources));
  // empty() is also true for null, so the type is checked as well.
  EXPECT_TRUE(none["feeds"].is_array());
  EXPECT_TRUE(none["feeds"].empty());
  // Not a number: null.
  const nlohmann::json odd = nlohmann::json::parse(
      document({small_report(0, std::numeric_limits<double>::quiet_NaN())}, sources));
  EXPECT_TRUE(odd["feeds"][0]["rows"][0]["classic"]["with_phase_percent"].is_null());
  // A frequency of 0 stands for pattern files and must come out as null, not as the number 0.
  EXPECT_TRUE(odd["feeds"][0]["frequency_mhz"].is_null());
}

// Every field of a row in its own CSV column and JSON member: each field
// of the figures a number of its own, found where its name says.
TEST(ReportData, EachFieldOfARowIsInItsColumnAndItsMember) {
  feed_report report = small_report(1296, 0.8);
  dish_figures& d = report.budget.rows[1];
  double* const fields[] = {&d.shift, &d.half_angle, &d.fd_ratio, &d.edge_db, &d.rim_db,
                            &d.classic.no_phase, &d.classic.illum, &d.classic.spill,
                            &d.classic.block, &d.classic.with_phase, &d.bor1.spillover,
                            &d.bor1.polarization, &d.bor1.illumination, &d.bor1.phase,
                            &d.bor1.blockage, &d.bor1.aperture, &d.classic_gain_dbi,
                            &d.bor1_gain_dbi, &d.surface};
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) *fields[i] = 0.125 * (i + 1);
  const struct {
    const char* column;
    const char* object;  ///< "" for a member of the row itself
    const char* member;
    double value;
  } cells[] = {{"shift_wavelengths", "", "shift_wavelengths", 0.125},
               {"half_angle_deg", "", "half_angle_deg", 0.25},
               {"f_over_D", "", "f_over_d", 0.375},
               {"edge_dB", "", "edge_db", 0.5},
               {"rim_illumination_dB", "", "rim_illumination_db", 0.625},
               {"classic_total_percent", "classic", "total_percent", 75},
               {"classic_illumination_percent", "classic", "illumination_percent", 87.5},
               {"classic_spillover_percent", "classic", "spillover_percent", 100},
               {"classic_blockage_percent", "classic", "blockage_percent", 112.5},
               {"classic_with_phase_percent", "classic", "with_phase_percent", 125},
               {"bor1_spillover_percent", "bor1", "spillover_percent", 137.5},
               {"bor1_polarization_percent", "bor1", "polarization_percent", 150},
               {"bor1_illumination_percent", "bor1", "illumination_percent", 162.5},
               {"bor1_phase_percent", "bor1", "phase_percent", 175},
               {"bor1_blockage_percent", "bor1", "blockage_percent", 187.5},
               {"bor1_aperture_percent", "bor1", "aperture_percent", 200},
               {"classic_gain_dBi", "classic", "gain_dbi", 2.125},
               {"bor1_gain_dBi", "bor1", "gain_dbi", 2.25},
               {"surface_percent", "", "surface_percent", 237.5}};
  std::vector<std::string> names, values;
  auto split = [](const std::string& line, std::vector<std::string>& into) {
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
      into.push_back(line.substr(start, comma - start));
    }
    into.push_back(line.substr(start));
  };
  const std::string header = csv_header(true), rows = csv_rows(report, true, row_numbers(report));
  split(header.substr(0, header.size() - 1), names);
  split(rows.substr(rows.find('\n') + 1, rows.size() - rows.find('\n') - 2), values);
  ASSERT_EQ(names.size(), values.size());
  const report_sources sources{"", "", "feed.out", {true, "NEC-2 output"}};
  const nlohmann::json row = nlohmann::json::parse(document({report}, sources))["feeds"][0]["rows"][1];
  EXPECT_EQ(row.size(), 8u);  // five numbers, the two budgets and the surface
  for (const auto& c : cells) {
    size_t at = 0;
    while (at < names.size() && names[at] != c.column) ++at;
    ASSERT_LT(at, names.size()) << c.column;
    EXPECT_EQ(std::strtod(values[at].c_str(), nullptr), c.value) << c.column;
    const nlohmann::json& value = *c.object ? row[c.object][c.member] : row[c.member];
    EXPECT_EQ(value.get<double>(), c.value) << c.object << " " << c.member;
  }
  EXPECT_EQ(values[0], "1296");
}

TEST(ReportData, TheSummaryOfOneFeedAndOfSeveral) {
  const phase_sign_used sign{false, "neither file says otherwise"};
  const std::string one = summary_text({small_report(0, 0.8)}, sign);
  EXPECT_EQ(one.find("Frequency"), std::string::npos) << one;
  EXPECT_NE(one.find("Dish 20 wavelengths, feed 1.5 wavelengths\n"), std::string::npos) << one;
  EXPECT_NE(one.find("Phase sign: physical optics (phases as read), neither file says otherwise\n"),
            std::string::npos);
  EXPECT_NE(one.find("best dish:          half-angle 60.0 degrees, f/D 0.433: 80.00 %, 35.02 dBi"),
            std::string::npos)
      << one;
  const std::string several =
      summary_text({small_report(1296, 0.8), small_report(1300, 0.7)}, sign);
  EXPECT_NE(several.find("The best dish at each frequency, classic budget"), std::string::npos);
  EXPECT_NE(several.find("The best dish at each frequency, BOR1 budget"), std::string::npos);
  // Only the BOR1 table can hold this line: its best dish is the 61-degree row and 0.7 - 0.01
  // prints as 69.00, where the classic table has 60.0 and 70.00.
  EXPECT_NE(several.find(" 1300.00     20.000        61.0  0.433      69.00"), std::string::npos)
      << several;
  const std::string odd =
      summary_text({small_report(0, std::numeric_limits<double>::quiet_NaN())}, sign);
  EXPECT_EQ(odd.find("nan"), std::string::npos) << odd;
  EXPECT_NE(odd.find(": - %"), std::string::npos) << odd;
}

}  // namespace

#include <fstream>
#include <sstream>

#include "report/report_message.h"
#include "report/report_run.h"

namespace {

/// The report of the example patterns with `words` (after the dish and
/// the files' names) into `sink`.
report_outcome example_report(std::vector<std::string> words, report_sink& sink) {
  words.insert(words.begin(), {"parabeff-report", "--dish=20", "e.txt", "h.txt"});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  const result<parsed_options> parsed =
      parse_report_options(static_cast<int>(words.size()), argv.data());
  EXPECT_TRUE(parsed.ok());
  std::ifstream e(std::string(PARABEFF_EXAMPLES) + "/e_plane.txt");
  std::ifstream h(std::string(PARABEFF_EXAMPLES) + "/h_plane.txt");
  return run_report(parsed->options, &e, &h, nullptr, sink);
}

// A sink of memory keeps its files up to its budget; past it the report
// stops with a failure that names the input and the budget, and keeps no
// more (the web page's core stays inside its memory).
TEST(MemorySink, AReportPastTheBudgetStops) {
  memory_sink unbounded;
  const report_outcome whole = example_report({"--csv=a.csv", "--json=a.json"}, unbounded);
  ASSERT_TRUE(whole.stopped.ok());
  size_t bytes = 0;
  for (const file_text& f : unbounded.files) bytes += f.second.size();
  ASSERT_GT(bytes, 20000u);
  memory_sink enough(bytes);
  EXPECT_TRUE(example_report({"--csv=a.csv", "--json=a.json"}, enough).stopped.ok());
  memory_sink small(10 * 1024);
  const report_outcome stopped = example_report({"--csv=a.csv", "--json=a.json"}, small);
  ASSERT_FALSE(stopped.stopped.ok());
  EXPECT_EQ(report_message(stopped.stopped.why()),
            "e.txt, h.txt: the report's files would take more than 10 kB of memory: ask for "
            "fewer files, or run parabeff-report, which writes them as it goes");
  size_t kept = 0;
  for (const file_text& f : small.files) kept += f.second.size();
  EXPECT_LE(kept, 10u * 1024);
}

}  // namespace

#include <sstream>

#include "nec_fragments.h"
#include "report/report_run.h"

namespace {

// A report of one feed of the input alone (the web page's pages of a
// frequency): that feed's figures, as the whole report has them; the feeds
// before it read past, none after.
TEST(OneFeed, IsTheFeedOfItsIndexAsTheWholeReportHasIt) {
  std::string nec = nec_fragments::NEC_TOP;
  for (const double mhz : {1200.0, 1250.0, 1300.0}) nec += nec_fragments::feed_tables(mhz, 5);
  auto outcome_of = [&](int only) {
    const char* argv[] = {"parabeff-report", "--dish=20", "--fd=0.4", "--nec=f.out", nullptr};
    report_options options = parse_report_options(4, const_cast<char**>(argv)).value().options;
    options.only_feed = only;
    std::istringstream in(nec);
    memory_sink sink;
    return run_report(options, nullptr, nullptr, &in, sink);
  };
  const report_outcome all = outcome_of(-1);
  ASSERT_TRUE(all.stopped.ok());
  ASSERT_EQ(all.reports.size(), 3u);
  for (const int k : {0, 2}) {
    const report_outcome one = outcome_of(k);
    ASSERT_TRUE(one.stopped.ok()) << k;
    ASSERT_EQ(one.reports.size(), 1u) << k;
    EXPECT_EQ(one.reports[0].feed.mhz, all.reports[k].feed.mhz);
    EXPECT_EQ(one.reports[0].budget.bor1.given.bor1.aperture, all.reports[k].budget.bor1.given.bor1.aperture);
  }
  // Past the last feed: none.
  EXPECT_TRUE(outcome_of(3).reports.empty());
}

}  // namespace

namespace {

/// The outcome of a report of the NEC-2 output `nec` with `options` (the
/// program's arguments after its name) into `sink`.
report_outcome nec_outcome(const std::string& nec, std::vector<const char*> args, int only,
                           memory_sink& sink, feeds_kept kept = feeds_kept::all) {
  args.insert(args.begin(), "parabeff-report");
  args.push_back(nullptr);
  report_options options =
      parse_report_options(static_cast<int>(args.size()) - 1, const_cast<char**>(args.data()))
          .value()
          .options;
  options.only_feed = only;
  std::istringstream in(nec);
  return run_report(options, nullptr, nullptr, &in, sink, kept);
}

/// The text of the file `name` in `sink` ("" without it).
std::string sink_file(const memory_sink& sink, const std::string& name) {
  for (const auto& [file, text] : sink.files) {
    if (file == name) return text;
  }
  return "";
}

// Asked for both, the report's page is drawn once onto the EPS and the SVG
// page together: each the text it is when asked for alone, for the first
// frequency's pages and a later one's.
TEST(ReportPages, BothAtOnceAreEachAlone) {
  std::string nec = nec_fragments::NEC_TOP;
  for (const double f : {1200.0, 1300.0}) nec += nec_fragments::feed_tables(f, 5);
  auto pages = [&](std::vector<const char*> files) {
    std::vector<const char*> args = {"--dish=20", "--fd=0.4", "--nec=f.out"};
    args.insert(args.end(), files.begin(), files.end());
    memory_sink sink;
    EXPECT_TRUE(nec_outcome(nec, args, -1, sink).stopped.ok());
    return sink.files;
  };
  const auto both = pages({"--eps=p.eps", "--svg=p.svg"});
  const auto eps = pages({"--eps=p.eps"});
  const auto svg = pages({"--svg=p.svg"});
  size_t compared = 0;
  for (const auto& [name, text] : both) {
    const bool is_eps = name.size() > 4 && name.compare(name.size() - 4, 4, ".eps") == 0;
    for (const auto& [alone_name, alone_text] : is_eps ? eps : svg) {
      if (alone_name != name) continue;
      EXPECT_EQ(text, alone_text) << name;
      EXPECT_EQ(text.compare(0, 5, is_eps ? "%!PS-" : "<?xml"), 0) << name;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 4u);  // both pages of both frequencies
}

// Many frequencies are worked out several at once: each frequency's rows of
// the CSV are the rows of a report of that frequency alone, in the order of
// the input, and the summary's figures the same.
TEST(ManyFeeds, EachIsWhatItWouldBeAlone) {
  std::string nec = nec_fragments::NEC_TOP;
  const std::vector<double> mhz = {1200, 1210, 1230, 1260, 1300, 1350, 1410, 1480, 1560, 1650};
  for (const double f : mhz) nec += nec_fragments::feed_tables(f, 5);
  const std::vector<const char*> args = {"--dish=20", "--fd=0.4", "--nec=f.out", "--csv=f.csv"};
  memory_sink all_sink;
  const report_outcome all = nec_outcome(nec, args, -1, all_sink);
  ASSERT_TRUE(all.stopped.ok());
  ASSERT_EQ(all.reports.size(), mhz.size());
  std::string rows;
  std::string header;
  for (size_t k = 0; k < mhz.size(); ++k) {
    memory_sink one_sink;
    const report_outcome one = nec_outcome(nec, args, static_cast<int>(k), one_sink);
    ASSERT_TRUE(one.stopped.ok()) << k;
    ASSERT_EQ(one.reports.size(), 1u) << k;
    EXPECT_EQ(all.reports[k].feed.mhz, mhz[k]);
    EXPECT_EQ(one.reports[0].budget.bor1.best_position.bor1.aperture,
              all.reports[k].budget.bor1.best_position.bor1.aperture)
        << k;
    EXPECT_EQ(one.reports[0].budget.classic.given_best_position.shift,
              all.reports[k].budget.classic.given_best_position.shift)
        << k;
    const std::string csv = sink_file(one_sink, "f.csv");
    const std::string::size_type line = csv.find('\n') + 1;
    header = csv.substr(0, line);
    rows += csv.substr(line);
  }
  EXPECT_EQ(sink_file(all_sink, "f.csv"), header + rows);
}

// A report that keeps only its first feed (as parabeff-report does, so that
// its memory does not grow with the frequencies) prints the same summary:
// every table with a line per frequency, in the order of the input.
TEST(ManyFeeds, TheSummaryNeedsOnlyTheFirstFeedKept) {
  std::string nec = nec_fragments::NEC_TOP;
  const std::vector<double> mhz = {1200, 1230, 1260, 1300, 1350};
  for (const double f : mhz) nec += nec_fragments::feed_tables(f, 5);
  for (std::vector<const char*> args :
       {std::vector<const char*>{"--dish=20", "--nec=f.out"},
        {"--dish=20", "--fd=0.4", "--beam", "--elevation=30", "--elevation=60",
         "--surface-rms=0.01", "--nec=f.out"},
        {"--dish=20", "--fd=0.4", "--elevation=30", "--sky-k=12", "--nec=f.out"}}) {
    memory_sink all_sink, first_sink;
    const report_outcome all = nec_outcome(nec, args, -1, all_sink);
    const report_outcome first = nec_outcome(nec, args, -1, first_sink, feeds_kept::first);
    ASSERT_TRUE(all.stopped.ok() && first.stopped.ok()) << args.size();
    EXPECT_EQ(all.reports.size(), mhz.size());
    EXPECT_EQ(first.reports.size(), 1u);
    const std::string summary = report_summary(first);
    EXPECT_EQ(summary, report_summary(all));
    // Each table's lines start with the frequencies in turn.
    const bool given = args.size() > 2;
    const std::vector<std::string> tables = {
        "The best dish at each frequency, classic", "The best dish at each frequency, BOR1"};
    for (const std::string& heading : tables) {
      std::string::size_type at = summary.find(heading);
      ASSERT_NE(at, std::string::npos) << summary;
      at = summary.find('\n', summary.find('\n', at) + 1) + 1;  // past the column names
      for (const double f : mhz) {
        char start[16];
        std::snprintf(start, sizeof start, "%8.2f", f);
        EXPECT_EQ(summary.compare(at, 8, start), 0) << heading << " " << f << "\n" << summary;
        at = summary.find('\n', at) + 1;
      }
    }
    EXPECT_EQ(summary.find("The given dish at each frequency") != std::string::npos, given);
    const bool beam = args.size() > 5;
    EXPECT_EQ(summary.find("Beam of the dish at each frequency") != std::string::npos, beam);
    if (beam) {
      EXPECT_NE(summary.find("Surface at 1350.00 MHz"), std::string::npos) << summary;
      // The noise table has one heading, then a line per frequency and
      // elevation.
      const std::string::size_type noise = summary.find("\nNoise (");
      ASSERT_NE(noise, std::string::npos);
      EXPECT_EQ(summary.find("\nNoise (", noise + 1), std::string::npos);
      EXPECT_NE(summary.find(" 1350.00       60.0", noise), std::string::npos) << summary;
    }
  }
}

// A frequency that fails its check ends the run there, whatever was read
// past it: its failure is the run's, and no warning of the input after it
// (here the repeated frequency, which the end of the input would bring) is
// the run's.
TEST(ManyFeeds, AFailureEndsTheRunAtItsFrequency) {
  std::string nec = nec_fragments::NEC_TOP;
  // Half a wavelength is 95 mm up to 1577 MHz: 1600 MHz is the first too
  // rough.
  for (const double f : {1200.0, 1300.0, 1400.0, 1500.0, 1600.0, 1700.0, 1800.0, 1800.0}) {
    nec += nec_fragments::feed_tables(f, 5);
  }
  memory_sink sink;
  const report_outcome stopped =
      nec_outcome(nec, {"--dish-m=3", "--fd=0.4", "--surface-rms-mm=95", "--nec=f.out"}, -1, sink);
  ASSERT_FALSE(stopped.stopped.ok());
  EXPECT_NE(report_message(stopped.stopped.why())
                .find("--surface-rms-mm takes at most half a wavelength, 93.685 mm at 1600 MHz"),
            std::string::npos)
      << report_message(stopped.stopped.why());
  for (const std::string& warning : stopped.warnings) {
    EXPECT_EQ(warning.find("1800"), std::string::npos) << warning;
  }
  // Without the failure, the repeated frequency is warned of.
  memory_sink smooth_sink;
  const report_outcome smooth = nec_outcome(nec, {"--dish-m=3", "--fd=0.4", "--nec=f.out"}, -1,
                                            smooth_sink);
  ASSERT_TRUE(smooth.stopped.ok());
  bool warned = false;
  for (const std::string& warning : smooth.warnings) warned |= warning.find("1800") != std::string::npos;
  EXPECT_TRUE(warned);
}

}  // namespace
