// Whole runs of parabeff-report: the summary, the data files read back
// (the JSON with the same library that wrote it), NEC-2 input, usage and
// input errors.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "nec_fragments.h"
#include "test_support.h"

namespace {

using nlohmann::json;

const std::string EXAMPLES = PARABEFF_EXAMPLES;

run_result report(const temp_dir& dir, const std::string& args) {
  return run_shell(dir, std::string("exec '") + PARABEFF_REPORT_BINARY + "' " + args, "");
}

/// The cells of a CSV text: the header, then the rows of numbers. Fails the
/// test on a cell that is not a plain number.
/// printf's "%.*f" of `value`.
std::string with_decimals(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

struct csv_table {
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
  size_t column(const std::string& name) const {
    for (size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return i;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};
csv_table read_csv(const std::string& text) {
  csv_table table;
  const std::vector<std::string> lines = split_lines(text);
  if (lines.empty()) return table;
  auto cells = [](const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
    return out;
  };
  table.header = cells(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<double> row;
    for (const std::string& cell : cells(lines[i])) {
      char* end = nullptr;
      const double value = std::strtod(cell.c_str(), &end);
      EXPECT_TRUE(!cell.empty() && *end == '\0' && std::isfinite(value))
          << "line " << i + 1 << ": '" << cell << "'";
      EXPECT_EQ(cell.find_first_of("eE"), std::string::npos) << cell;
      row.push_back(value);
    }
    EXPECT_EQ(row.size(), table.header.size()) << "line " << i + 1;
    table.rows.push_back(row);
  }
  return table;
}

/// The points of the longest path of `svg` drawn in `stroke` (after its
/// last move), in page units.
std::vector<std::pair<double, double>> longest_svg_path(const std::string& svg,
                                                        const std::string& stroke) {
  std::vector<std::pair<double, double>> longest;
  const std::string tail = "\" fill=\"none\" stroke=\"" + stroke + "\"";
  for (size_t at = svg.find("<path d=\""); at != std::string::npos;
       at = svg.find("<path d=\"", at + 1)) {
    const size_t start = at + 9, end = svg.find('"', start);
    if (svg.compare(end, tail.size(), tail) != 0) continue;
    const std::string d = svg.substr(start, end - start);
    std::vector<std::pair<double, double>> points;
    for (size_t i = d.rfind('M'); i < d.size();) {
      char* after = nullptr;
      const double x = std::strtod(d.c_str() + i + 1, &after);
      const double y = std::strtod(after, &after);
      points.emplace_back(x, y);
      i = static_cast<size_t>(after - d.c_str());
    }
    if (points.size() > longest.size()) longest = points;
  }
  return longest;
}

/// The Phase column of parabeff's console table, by half-angle.
std::vector<double> interactive_phase_column(const std::string& out) {
  std::vector<double> column;
  for (const std::string& line : split_lines(out)) {
    std::istringstream in(line);
    int k;
    if (!(in >> k) || k < 20 || k > 90 || line.find("dB") == std::string::npos) continue;
    column.push_back(std::stod(line.substr(line.rfind('%', line.size() - 2) + 1)));
  }
  return column;
}

class Report : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("e.txt", read_file(EXAMPLES + "/e_plane.txt"));
    dir.write("h.txt", read_file(EXAMPLES + "/h_plane.txt"));
  }
  temp_dir dir;
};

TEST_F(Report, TheTablesAreParabeffsTableAndTheFilesReadBack) {
  const run_result r =
      report(dir, "--dish=20 --feed=1.5 --shift=-0.2 --fd=0.4 --csv=t.csv --json=t.json "
                  "--sweep-csv=s.csv --eps=p.eps --svg=p.svg e.txt h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* piece : {"E-plane: 10 dB down at 62 degrees", "H-plane: 10 dB down at 67",
                            "Classic budget", "BOR1 budget", "best dish:", "best feed position:",
                            "given dish:         half-angle 64.0 degrees, f/D 0.400"}) {
    EXPECT_NE(r.out.find(piece), std::string::npos) << piece << "\n" << r.out;
  }
  // The same shift in parabeff gives the same Phase column.
  const run_result interactive = run_program(dir, {"e.txt", "h.txt", "i.eps"},
                                             "P\n20\n1.5\nE\nt\nY\n-0.2\nQ\n");
  const std::vector<double> phase = interactive_phase_column(interactive.out);
  const csv_table csv = read_csv(read_file(dir.path("t.csv")));
  ASSERT_EQ(csv.rows.size(), 71u);
  ASSERT_EQ(phase.size(), 71u);
  EXPECT_EQ(csv.header.front(), "shift_wavelengths");  // no frequency for pattern files
  const size_t angle = csv.column("half_angle_deg"), with_phase = csv.column("classic_with_phase_percent");
  const size_t fd = csv.column("f_over_D"), edge = csv.column("edge_dB"), rim = csv.column("rim_illumination_dB");
  const size_t gain = csv.column("classic_gain_dBi");
  for (size_t i = 0; i < 71; ++i) {
    const std::vector<double>& row = csv.rows[i];
    const double k = row[angle];
    EXPECT_EQ(k, 20 + static_cast<double>(i));
    EXPECT_NEAR(row[with_phase], phase[i], 0.005) << k;
    EXPECT_NEAR(row[fd], 1 / (4 * std::tan(k * M_PI / 360)), 1e-8);
    EXPECT_NEAR(row[rim] - row[edge], 20 * std::log10((1 + std::cos(k * M_PI / 180)) / 2), 1e-9);
    EXPECT_NEAR(row[gain], 10 * std::log10(row[with_phase] / 100 * std::pow(20 * M_PI, 2)), 1e-9);
  }
  // The JSON holds the same rows, and its best dish is the best row.
  const json j = json::parse(read_file(dir.path("t.json")));
  ASSERT_EQ(j["feeds"].size(), 1u);
  const json& feed = j["feeds"][0];
  EXPECT_TRUE(feed["frequency_mhz"].is_null());
  EXPECT_EQ(feed["shift_from"], "given");
  EXPECT_DOUBLE_EQ(feed["shift_wavelengths"].get<double>(), -0.2);
  ASSERT_EQ(feed["rows"].size(), 71u);
  double best = 0;
  for (size_t i = 0; i < 71; ++i) {
    const double v = feed["rows"][i]["classic"]["with_phase_percent"];
    EXPECT_DOUBLE_EQ(v, csv.rows[i][with_phase]);
    best = std::max(best, v);
  }
  EXPECT_DOUBLE_EQ(feed["classic"]["best_dish"]["classic"]["with_phase_percent"].get<double>(), best);
  EXPECT_NEAR(feed["classic"]["given_dish"]["f_over_d"].get<double>(), 0.4, 1e-9);
  // Each row's BOR1 aperture efficiency is the product of its factors.
  for (const json& row : feed["rows"]) {
    const json& b = row["bor1"];
    double product = 1;
    for (const char* factor : {"spillover_percent", "polarization_percent",
                               "illumination_percent", "phase_percent", "blockage_percent"}) {
      const double v = b[factor];
      EXPECT_GT(v, 0) << factor;
      EXPECT_LE(v, 100 + 1e-9) << factor;
      product *= v / 100;
    }
    EXPECT_NEAR(b["aperture_percent"].get<double>(), 100 * product, 1e-9);
  }
  // Each budget's best dish is one of the rows, member for member (the
  // rows and the dishes are written apart); every dish's classic TOTAL is
  // the product of its factors, and its BOR1 aperture efficiency of its own.
  for (const char* budget : {"classic", "bor1"}) {
    SCOPED_TRACE(budget);
    const json& best_dish = feed[budget]["best_dish"];
    size_t same = 0;
    for (const json& row : feed["rows"]) same += row == best_dish;
    EXPECT_EQ(same, 1u) << best_dish;
    for (const char* dish : {"best_dish", "best_position", "given_dish"}) {
      SCOPED_TRACE(dish);
      const json& c = feed[budget][dish]["classic"];
      EXPECT_NEAR(c["total_percent"].get<double>(),
                  c["illumination_percent"].get<double>() * c["spillover_percent"].get<double>() *
                      c["blockage_percent"].get<double>() / 1e4,
                  1e-9);
      const json& b = feed[budget][dish]["bor1"];
      double product = 1;
      for (const char* factor : {"spillover_percent", "polarization_percent",
                                 "illumination_percent", "phase_percent", "blockage_percent"}) {
        product *= b[factor].get<double>() / 100;
      }
      EXPECT_NEAR(b["aperture_percent"].get<double>(), 100 * product, 1e-9);
    }
  }
  // The summary's BOR1 factors are the JSON's, rounded.
  const json& best_bor1 = feed["bor1"]["best_dish"]["bor1"];
  char factors[200];
  std::snprintf(factors, sizeof factors,
                "(spillover %.2f, polarization %.2f, illumination %.2f, phase %.2f, blockage %.2f %%)",
                best_bor1["spillover_percent"].get<double>(),
                best_bor1["polarization_percent"].get<double>(),
                best_bor1["illumination_percent"].get<double>(),
                best_bor1["phase_percent"].get<double>(),
                best_bor1["blockage_percent"].get<double>());
  EXPECT_NE(r.out.find(factors), std::string::npos) << factors << "\n" << r.out;
  EXPECT_GE(feed["classic"]["best_position"]["classic"]["with_phase_percent"].get<double>(), best);
  // The sweep: 101 steps from -2 to 2 at the given dish.
  const csv_table sweep = read_csv(read_file(dir.path("s.csv")));
  ASSERT_EQ(sweep.rows.size(), 101u);
  EXPECT_NEAR(sweep.rows.front()[sweep.column("shift_wavelengths")], -2, 1e-12);
  EXPECT_NEAR(sweep.rows.back()[sweep.column("shift_wavelengths")], 2, 1e-12);
  EXPECT_NEAR(sweep.rows[0][sweep.column("half_angle_deg")], 64.0, 0.05);
  // The page is a page.
  const std::string page = read_file(dir.path("p.eps"));
  EXPECT_EQ(page.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
  EXPECT_EQ(page.substr(page.size() - 23), "restore\nshowpage\n%%EOF\n");
  if (have_ghostscript()) {
    EXPECT_EQ(render_errors(dir.path("p.eps")), "");
  }
  const std::string svg = read_file(dir.path("p.svg"));
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<title>e.txt and h.txt</title>"), std::string::npos);
}

TEST_F(Report, UsageErrorsNameTheOptionAndWriteNothing) {
  struct bad {
    const char* args;
    const char* message;
  };
  const bad cases[] = {
      {"e.txt h.txt", "give the dish diameter once"},
      {"--dish=20 --dish-m=3 e.txt h.txt", "give the dish diameter once"},
      {"--dish=-1 e.txt h.txt",
       "--dish takes a number of wavelengths above 0 and at most 100000, not '-1'"},
      {"--dish=1e308 e.txt h.txt", "--dish takes a number of wavelengths above 0"},
      {"--dish=20 --shift=soon e.txt h.txt", "--shift takes a number of wavelengths from -1000"},
      {"--dish=20 --shift=1e300 e.txt h.txt", "--shift takes a number of wavelengths from -1000"},
      {"--dish=20 --fd=0.1 e.txt h.txt", "--fd takes an f/D from 0.21 to 28.6"},
      {"--dish=20 --fd=1e5 e.txt h.txt", "--fd takes an f/D from 0.21 to 28.6"},
      {"--dish=20 --half-angle=120 e.txt h.txt", "--half-angle takes a number of degrees from 1 to 100"},
      {"--dish=20 --half-angle=0.5 e.txt h.txt", "--half-angle takes a number of degrees from 1 to 100"},
      {"--dish=20 --feed=25 e.txt h.txt", "--feed takes a diameter no larger than the dish's"},
      {"--dish=20 --colour e.txt h.txt", "unknown option '--colour'"},
      {"--dish=20 -xn e.txt h.txt", "unknown option '-x'"},
      {"--dish=20 e.txt", "two pattern files are needed"},
      {"--dish=20 --csv", "option '--csv' needs a value"},
      {"--dish=20 --json= e.txt h.txt", "--json needs a file name"},
      {"--dish=20 -d", "option '-d' needs a value"},
      {"--dish-m=3 e.txt h.txt", "sizes in metres need the frequency"},
      {"--dish=20 --max-shift=2.5 e.txt h.txt", "--max-shift takes a whole number"},
      {"--dish=20 --max-shift=1e300 e.txt h.txt", "--max-shift takes a whole number"},
      {"--dish=20 --max-shift=nan e.txt h.txt", "--max-shift takes a whole number"},
      {"--dish=20 --max-shift=2147483648 e.txt h.txt", "--max-shift takes a whole number"},
      {"--dish=20 --floor=0 e.txt h.txt", "--floor takes a number of dB above 0"},
      {"--dish=20 --beam-span=0 e.txt h.txt", "--beam-span takes a number of degrees above 0"},
      {"--dish=20 --beam-span=91 e.txt h.txt", "--beam-span takes a number of degrees above 0"},
      {"--dish=20 --beam-csv= e.txt h.txt", "--beam-csv needs a file name"},
      {"--dish=2000 --beam-span=90 e.txt h.txt", "--beam-span takes at most 100 beamwidths"},
      {"--dish=20 --surface-rms=0.6 e.txt h.txt", "--surface-rms takes a number of wavelengths from 0 to 0.5"},
      {"--dish=20 --surface-rms-mm=1 e.txt h.txt", "sizes in metres need the frequency"},
      {"--dish=20 -F 1000 --surface-rms=0.01 --surface-rms-mm=1 e.txt h.txt",
       "give the surface error once"},
      {"--dish=20 --elevation=91 e.txt h.txt", "--elevation takes a number of degrees from 0 to 90"},
      {"--dish=20 --elevation=-1 e.txt h.txt", "--elevation takes a number of degrees from 0 to 90"},
      {"--dish=20 --elevation=50:10:5 e.txt h.txt", "--elevation takes a number of degrees"},
      {"--dish=20 --elevation=0:90:0 e.txt h.txt", "with a step above 0"},
      {"--dish=20 --elevation=0:90 e.txt h.txt", "FROM:TO:STEP"},
      {"--dish=20 --elevation=0:90:0.01 e.txt h.txt", "--elevation gives at most 1000 values"},
      {"--dish=20 --elevation=0:90:0.1 --elevation=0:90:0.1 e.txt h.txt", "at most 1000 values"},
      {"--offset --dish=30 --focal=1:2:0.0001 --clearance=3 e.txt h.txt",
       "--focal gives at most 1000 values"},
      {"--dish=20 --e-plane=up e.txt h.txt", "--e-plane takes vertical or horizontal, not 'up'"},
      {"--dish=20 --sky-k=-3 e.txt h.txt", "--sky-k takes a number of kelvin from 0 to 10000"},
      {"--dish=20 --receiver-k=1e6 e.txt h.txt", "--receiver-k takes a number of kelvin"},
  };
  for (const bad& c : cases) {
    const run_result r = report(dir, "--csv=x.csv " + std::string(c.args));
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(file_exists(dir.path("x.csv")));
  const run_result help = report(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: parabeff-report"), std::string::npos);
  EXPECT_EQ(report(dir, "--version").out, "parabeff-report 1.1\n");
}

TEST_F(Report, AnUnusableFileGetsTheMessageOfParabeff) {
  dir.write("bad.txt", "# one point\n0 0 0\n10 x 0\n");
  const run_result r = report(dir, "--dish=20 --json=x.json e.txt bad.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "bad.txt: line 3: a data line needs three finite numbers: angle, dB and phase\n");
  EXPECT_FALSE(file_exists(dir.path("x.json")));
  const run_result missing = report(dir, "--dish=20 e.txt none.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.txt: cannot be opened"), std::string::npos);
  const run_result unwritable = report(dir, "--dish=20 --csv=no/such/x.csv e.txt h.txt");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("no/such/x.csv could not be written"), std::string::npos);
}

std::string nec_output_of(const temp_dir& dir, const std::string& deck_text,
                          const std::string& name) {
  dir.write(name + ".nec", deck_text);
  const std::string command = "cd '" + dir.path("") + "' && nec2c -i " + name + ".nec -o " +
                              name + ".out > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return name + ".out";
}

std::string nec_output(const temp_dir& dir, const std::string& deck, const std::string& name) {
  return nec_output_of(dir, read_file(EXAMPLES + "/nec/" + deck + ".nec"), name);
}

TEST_F(Report, ANecFileGivesWhatItsConvertedFilesGive) {
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  const std::string out = nec_output(dir, "dipole_rod", "rod");
  const run_result direct = report(dir, "--dish-m=2 --fd=0.4 --json=direct.json --nec=" + out);
  ASSERT_EQ(direct.status, 0) << direct.err;
  ASSERT_EQ(run_shell(dir, std::string("exec '") + PARABEFF_NEC_BINARY + "' " + out, "").status, 0);
  const run_result files = report(dir, "--dish=8.6456 --fd=0.4 --nec-sign --json=files.json rod_e.txt rod_h.txt");
  ASSERT_EQ(files.status, 0) << files.err;
  const json a = json::parse(read_file(dir.path("direct.json")));
  const json b = json::parse(read_file(dir.path("files.json")));
  EXPECT_EQ(a["feeds"][0]["frequency_mhz"], 1296);
  // 2 m at 1296 MHz is 8.6456 wavelengths.
  EXPECT_NEAR(a["feeds"][0]["dish_wavelengths"].get<double>(), 2 / (299.792458 / 1296), 1e-9);
  EXPECT_EQ(a["feeds"][0]["e_plane"], b["feeds"][0]["e_plane"]);
  for (size_t i = 0; i < 71; ++i) {
    EXPECT_DOUBLE_EQ(a["feeds"][0]["rows"][i]["classic"]["with_phase_percent"].get<double>(),
                     b["feeds"][0]["rows"][i]["classic"]["with_phase_percent"].get<double>());
    EXPECT_NEAR(a["feeds"][0]["rows"][i]["bor1"]["aperture_percent"].get<double>(),
                b["feeds"][0]["rows"][i]["bor1"]["aperture_percent"].get<double>(), 1e-3);
  }
  // The dipole's planes differ: the BOR1 budget, with its polarization loss,
  // reads well below the classic one.
  const json& best = a["feeds"][0]["classic"]["best_dish"];
  EXPECT_LT(best["bor1"]["polarization_percent"].get<double>(), 99);
}

// Several frequencies: a table per budget of the best dish and one of the
// given dish, each row with that budget's own best shift, which the JSON
// gives too.
TEST_F(Report, SeveralFrequenciesGiveATablePerBudget) {
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  const std::string out = nec_output(dir, "dipole_rod_two_frequencies", "two");
  const run_result r = report(
      dir, "--dish-m=1.5 --fd=0.45 --csv=two.csv --json=two.json --eps=two.eps --nec=" + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Phase sign: NEC-2"), std::string::npos) << r.out;
  const std::string text = read_file(dir.path("two.json"));
  const json j = json::parse(text);
  ASSERT_EQ(j["feeds"].size(), 2u);
  // Written a feed at a time, it is the document as the library writes it
  // whole.
  EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2) + "\n", text);
  // The tables in their order, each with the JSON object its rows show.
  const char* budgets[] = {"classic", "classic", "bor1", "bor1"};
  const char* dishes[] = {"best_position", "given_dish_best_position", "best_position",
                          "given_dish_best_position"};
  const char* headings[] = {"The best dish at each frequency, classic budget",
                            "The given dish at each frequency, classic budget",
                            "The best dish at each frequency, BOR1 budget",
                            "The given dish at each frequency, BOR1 budget"};
  int table = -1, rows = 0;
  for (const std::string& line : split_lines(r.out)) {
    if (table + 1 < 4 && line.rfind(headings[table + 1], 0) == 0) {
      ++table;
      continue;
    }
    std::istringstream in(line);
    double mhz, wavelengths, half_angle, fd, efficiency, gain, shift, there, there_gain;
    if (!(in >> mhz >> wavelengths >> half_angle >> fd >> efficiency >> gain >> shift >>
          there >> there_gain)) {
      continue;
    }
    ASSERT_GE(table, 0) << line;
    const json& feed = j["feeds"][mhz == 1270 ? 0 : 1];
    ASSERT_TRUE(mhz == 1270 || mhz == 1296) << line;
    ++rows;
    EXPECT_NEAR(wavelengths, 1.5 / (299.792458 / mhz), 0.0005);
    const json& dish = feed[budgets[table]][dishes[table]];
    const std::string measure = table < 2 ? "with_phase_percent" : "aperture_percent";
    EXPECT_NEAR(shift, dish["shift_wavelengths"].get<double>(), 0.0005) << line;
    EXPECT_NEAR(there, dish[budgets[table]][measure].get<double>(), 0.005) << line;
    EXPECT_NEAR(half_angle, dish["half_angle_deg"].get<double>(), 0.05) << line;
    if (table % 2 == 1) {
      EXPECT_NEAR(fd, 0.45, 0.0005) << line;
    }
  }
  EXPECT_EQ(table, 3) << r.out;
  EXPECT_EQ(rows, 8) << r.out;
  // The two budgets' best shifts are not the same number.
  EXPECT_NE(j["feeds"][0]["classic"]["given_dish_best_position"]["shift_wavelengths"],
            j["feeds"][0]["bor1"]["given_dish_best_position"]["shift_wavelengths"]);
  const csv_table csv = read_csv(read_file(dir.path("two.csv")));
  ASSERT_EQ(csv.rows.size(), 142u);
  EXPECT_EQ(csv.header.front(), "frequency_MHz");
  EXPECT_EQ(csv.rows.front()[0], 1270);
  EXPECT_EQ(csv.rows.back()[0], 1296);
  EXPECT_TRUE(file_exists(dir.path("two_1270MHz.eps")));
  EXPECT_TRUE(file_exists(dir.path("two_1296MHz.eps")));
}

/// `text` (a pattern file) with every phase negated and `statement` as its
/// first line.
std::string restated(const std::string& text, const std::string& statement) {
  std::string out = statement.empty() ? "" : statement + "\n";
  for (const std::string& line : split_lines(text)) {
    std::istringstream in(line);
    double angle, db, phase;
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
        in >> angle >> db >> phase) {
      std::ostringstream point;
      point.precision(17);
      point << angle << " " << db << " " << -phase;
      out += point.str() + "\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

// The phase sign comes from the files when they state it, from the option
// when it is given, and files that disagree are refused.
TEST_F(Report, ThePhaseSignTravelsWithTheFiles) {
  const std::string nec_line = "# NEC-2 phase sign: answer N to the first question";
  const std::string physical_line = "# Physical Optics phase sign: answer P to the first question";
  dir.write("e_nec.txt", restated(read_file(dir.path("e.txt")), nec_line));
  dir.write("h_nec.txt", restated(read_file(dir.path("h.txt")), nec_line));
  dir.write("h_phys.txt", physical_line + "\n" + read_file(dir.path("h.txt")));
  const run_result plain = report(dir, "--dish=20 e.txt h.txt");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string centre = line_starting(plain.out, "E-plane:");
  ASSERT_NE(centre, "");
  EXPECT_NE(plain.out.find("Phase sign: physical optics (phases as read), neither file says"),
            std::string::npos) << plain.out;
  struct sign_case {
    const char* args;
    bool same_centre;  // the phase centre of the files as they were
    const char* sign;  // in the summary
  };
  for (const sign_case& c : {
           sign_case{"e_nec.txt h_nec.txt", true, "Phase sign: NEC-2 (phases reversed), as both files say"},
           sign_case{"--nec-sign e_nec.txt h_nec.txt", true, "Phase sign: NEC-2 (phases reversed), given by --phase-sign"},
           sign_case{"--phase-sign=nec e_nec.txt h_nec.txt", true, "Phase sign: NEC-2 (phases reversed), given by --phase-sign"},
           sign_case{"--phase-sign=physical e_nec.txt h_nec.txt", false, "Phase sign: physical optics (phases as read), given by --phase-sign"},
           sign_case{"--phase-sign=physical e.txt h_phys.txt", true, "Phase sign: physical optics (phases as read), given by --phase-sign"},
           sign_case{"e.txt h_phys.txt", true, "Phase sign: physical optics (phases as read), as h_phys.txt says (the other file says nothing)"},
       }) {
    SCOPED_TRACE(c.args);
    const run_result r = report(dir, std::string("--dish=20 ") + c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.sign), std::string::npos) << r.out;
    EXPECT_EQ(line_starting(r.out, "E-plane:") == centre, c.same_centre) << r.out;
  }
  // The option against what a file says: a warning that names it.
  const run_result against = report(dir, "--dish=20 --phase-sign=physical e_nec.txt h_nec.txt");
  EXPECT_NE(against.err.find("e_nec.txt says it holds NEC-2 phases"), std::string::npos)
      << against.err;
  // Files that say different things: refused, both named, nothing written.
  const run_result differ = report(dir, "--dish=20 --csv=x.csv e_nec.txt h_phys.txt");
  EXPECT_EQ(differ.status, 1);
  EXPECT_NE(differ.err.find("e_nec.txt"), std::string::npos) << differ.err;
  EXPECT_NE(differ.err.find("h_phys.txt"), std::string::npos) << differ.err;
  EXPECT_FALSE(file_exists(dir.path("x.csv")));
  EXPECT_EQ(report(dir, "--dish=20 --phase-sign=up e.txt h.txt").status, 2);
}

// parabeff-nec's files carry NEC-2's sign to the report: without an option
// the report reads them as the NEC-2 output itself.
TEST_F(Report, FilesOfParabeffNecGiveTheSignOfTheirNecOutput) {
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  const std::string out = nec_output(dir, "dipole_disc", "one");
  const run_result convert = run_shell(
      dir, std::string("exec '") + PARABEFF_NEC_BINARY + "' " + out, "");
  ASSERT_EQ(convert.status, 0) << convert.err;
  const run_result from_nec = report(dir, "--dish=10 --nec=" + out);
  const run_result from_files = report(dir, "--dish=10 one_e.txt one_h.txt");
  ASSERT_EQ(from_nec.status, 0) << from_nec.err;
  ASSERT_EQ(from_files.status, 0) << from_files.err;
  EXPECT_NE(line_starting(from_nec.out, "E-plane:"), "");
  EXPECT_EQ(line_starting(from_nec.out, "E-plane:"), line_starting(from_files.out, "E-plane:"));
  EXPECT_EQ(line_starting(from_nec.out, "Feed shift:"), line_starting(from_files.out, "Feed shift:"));
  EXPECT_NE(from_files.out.find("Phase sign: NEC-2 (phases reversed), as both files say"),
            std::string::npos) << from_files.out;
}

/// parabeff-report run in `run_dir` with `arguments`, with the shim that
/// makes system calls fail loaded and set by `shim` ("NAME=VALUE ...").
run_result report_under_shim(const temp_dir& run_dir, const std::string& shim,
                             const std::string& arguments) {
  return run_shell(run_dir,
                   std::string("ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='") +
                       PARABEFF_FAIL_SHIM + "' " + shim + " exec '" + PARABEFF_REPORT_BINARY +
                       "' " + arguments,
                   "");
}

/// A folder with the example patterns, and a CSV and a JSON of old text
/// when `old_files`.
void lay_out_run(const temp_dir& from, const temp_dir& run_dir, bool old_files) {
  run_dir.write("e.txt", read_file(from.path("e.txt")));
  run_dir.write("h.txt", read_file(from.path("h.txt")));
  if (old_files) {
    run_dir.write("a.csv", "old csv");
    run_dir.write("b.json", "old json");
  }
}

// A system call that fails for one file of the set (a write that writes
// nothing among them): the run ends with status 1 naming that file, every
// old file keeps its text, no new file and no temporary is left; also
// where the file system cannot exchange two names, so that an old file is
// kept under a second name while the set moves in.
TEST_F(Report, AFailingSyncCloseOrMoveLeavesTheOldSet) {
  for (const char* shim : {"PARABEFF_FAIL_CALL=write", "PARABEFF_FAIL_CALL=fsync",
                           "PARABEFF_FAIL_CALL=close", "PARABEFF_FAIL_CALL=rename",
                           "PARABEFF_FAIL_CALL=rename PARABEFF_NO_EXCHANGE=1"}) {
    for (bool old_files : {true, false}) {
      SCOPED_TRACE(std::string(shim) + (old_files ? " over old files" : " of new files"));
      temp_dir run_dir;
      lay_out_run(dir, run_dir, old_files);
      const std::vector<std::string> before = names_in(run_dir.path(""));
      const run_result r =
          report_under_shim(run_dir, std::string(shim) + " PARABEFF_FAIL_MATCH=b.json",
                            "--dish=20 --csv=a.csv --json=b.json e.txt h.txt");
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("b.json could not be written: Input/output error"), std::string::npos)
          << r.err;
      EXPECT_EQ(names_in(run_dir.path("")), before);
      if (old_files) {
        EXPECT_EQ(read_file(run_dir.path("a.csv")), "old csv");
        EXPECT_EQ(read_file(run_dir.path("b.json")), "old json");
      }
    }
  }
}

// Where the file system cannot exchange two names, old files are still
// replaced, and nothing is left beside them.
TEST_F(Report, OldFilesAreReplacedWithoutAnExchangeOfNames) {
  temp_dir run_dir;
  lay_out_run(dir, run_dir, true);
  const std::vector<std::string> before = names_in(run_dir.path(""));
  const run_result r = report_under_shim(run_dir, "PARABEFF_NO_EXCHANGE=1",
                                         "--dish=20 --csv=a.csv --json=b.json e.txt h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names_in(run_dir.path("")), before);
  EXPECT_EQ(read_file(run_dir.path("a.csv")).rfind("shift_wavelengths,", 0), 0u);
  EXPECT_NO_THROW(json::parse(read_file(run_dir.path("b.json"))));
}

// Every file of the set is synced before any takes its name: with more
// files than are kept open at once (nine frequencies, a page and its SVG
// copy each), a page written and closed long before the end fails the run
// as a file still open at the end does.
TEST_F(Report, EveryFileIsSyncedBeforeTheSetTakesItsNames) {
  std::string nec = nec_fragments::NEC_TOP;
  for (int f = 1290; f <= 1298; ++f) nec += nec_fragments::feed_tables(f);
  for (const char* failing : {"c_1290MHz.eps", "c_1298MHz.svg", "a.csv"}) {
    SCOPED_TRACE(failing);
    temp_dir run_dir;
    run_dir.write("feed.out", nec);
    const std::vector<std::string> before = names_in(run_dir.path(""));
    const run_result r = report_under_shim(
        run_dir, std::string("PARABEFF_FAIL_CALL=fsync PARABEFF_FAIL_MATCH=") + failing,
        "--dish=20 --nec=feed.out --csv=a.csv --json=b.json --eps=c.eps --svg=c.svg");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(std::string(failing) + " could not be written: Input/output error"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(names_in(run_dir.path("")), before);
  }
}

// A hostile file name is only ever text: it does not run as PostScript,
// its line ends and bytes that are not UTF-8 reach neither page as they
// are, the title leaves the folders out and fits the page.
TEST_F(Report, AFileNameIsOnlyTextOnThePages) {
  REQUIRE_GHOSTSCRIPT();
  std::filesystem::create_directories(dir.path("a/rather/deep/folder"));
  const std::string hostile = "x\n31337 = flush\n%\xff\xfe(" + std::string(40, 'W') + ").txt";
  dir.write("a/rather/deep/folder/" + hostile, read_file(dir.path("e.txt")));
  const run_result r = report(dir, "--dish=20 --eps=p.eps --svg=p.svg --json=p.json "
                                   "'a/rather/deep/folder/" + hostile + "' h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  // In the JSON each byte that is not UTF-8 stands as U+FFFD, the rest of
  // the name as it is.
  const std::string replaced = "x\n31337 = flush\n%\xEF\xBF\xBD\xEF\xBF\xBD(" + std::string(40, 'W') + ").txt";
  EXPECT_EQ(json::parse(read_file(dir.path("p.json")))["inputs"]["e_plane_file"],
            "a/rather/deep/folder/" + replaced);
  EXPECT_EQ(ghostscript_output(dir.path("p.eps")), "");
  EXPECT_EQ(outside_bounding_box(dir.path("p.eps")), "");
  const std::string eps = read_file(dir.path("p.eps"));
  const std::string title_line = line_starting(eps, "%%Title:");
  EXPECT_NE(title_line.find("(x\\01231337 = flush\\012%"), std::string::npos) << title_line;
  EXPECT_EQ(title_line.find("folder"), std::string::npos) << title_line;
  EXPECT_NE(title_line.find(" and h.txt"), std::string::npos) << title_line;
  const std::string svg = read_file(dir.path("p.svg"));
  EXPECT_EQ(svg.find('\xff'), std::string::npos);
  EXPECT_EQ(svg.find('\xfe'), std::string::npos);
  EXPECT_EQ(svg.find("folder"), std::string::npos);
  // Smaller than the 18 points of a short title.
  EXPECT_EQ(svg.find("font-size=\"18\" font-weight=\"bold\">x"), std::string::npos);
  if (have_command("xmllint")) {
    EXPECT_EQ(std::system(("xmllint --noout '" + dir.path("p.svg") + "'").c_str()), 0);
  }
}

// Every number of a row in the JSON is the number of its CSV column, to
// the bit, for both budgets.
TEST_F(Report, EveryJsonFieldOfARowIsItsCsvColumn) {
  const run_result r =
      report(dir, "--dish=13 --feed=1.1 --shift=best --csv=t.csv --json=t.json e.txt h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const csv_table csv = read_csv(read_file(dir.path("t.csv")));
  const json rows = json::parse(read_file(dir.path("t.json")))["feeds"][0]["rows"];
  ASSERT_EQ(rows.size(), csv.rows.size());
  const std::vector<std::pair<std::string, std::vector<std::string>>> columns = {
      {"shift_wavelengths", {"shift_wavelengths"}},
      {"half_angle_deg", {"half_angle_deg"}},
      {"f_over_D", {"f_over_d"}},
      {"edge_dB", {"edge_db"}},
      {"rim_illumination_dB", {"rim_illumination_db"}},
      {"classic_total_percent", {"classic", "total_percent"}},
      {"classic_illumination_percent", {"classic", "illumination_percent"}},
      {"classic_spillover_percent", {"classic", "spillover_percent"}},
      {"classic_blockage_percent", {"classic", "blockage_percent"}},
      {"classic_with_phase_percent", {"classic", "with_phase_percent"}},
      {"bor1_spillover_percent", {"bor1", "spillover_percent"}},
      {"bor1_polarization_percent", {"bor1", "polarization_percent"}},
      {"bor1_illumination_percent", {"bor1", "illumination_percent"}},
      {"bor1_phase_percent", {"bor1", "phase_percent"}},
      {"bor1_blockage_percent", {"bor1", "blockage_percent"}},
      {"bor1_aperture_percent", {"bor1", "aperture_percent"}},
      {"classic_gain_dBi", {"classic", "gain_dbi"}},
      {"bor1_gain_dBi", {"bor1", "gain_dbi"}},
      {"surface_percent", {"surface_percent"}},
  };
  EXPECT_EQ(csv.header.size(), columns.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    for (const auto& [column, path] : columns) {
      json value = rows[i];
      for (const std::string& key : path) value = value[key];
      EXPECT_EQ(value.get<double>(), csv.rows[i][csv.column(column)]) << i << " " << column;
    }
  }
  // The BOR1 blockage is its own: not the classic budget's whole degrees.
  EXPECT_NE(rows[40]["bor1"]["blockage_percent"], rows[40]["classic"]["blockage_percent"]);
}

// Small cases of the report's inputs: a dish in metres below a metre, no
// frequency line for pattern files, a pattern that starts away from the
// axis.
TEST_F(Report, SmallDishesFrequenciesAndAPatternOffTheAxis) {
  const run_result metres = report(dir, "--dish-m=0.5 --frequency=10368 --json=m.json e.txt h.txt");
  ASSERT_EQ(metres.status, 0) << metres.err;
  EXPECT_NEAR(json::parse(read_file(dir.path("m.json")))["feeds"][0]["dish_wavelengths"].get<double>(),
              0.5 / (299.792458 / 10368), 1e-9);
  EXPECT_EQ(metres.out.find("Frequency"), std::string::npos) << metres.out;
  const run_result plain = report(dir, "--dish=20 e.txt h.txt");
  EXPECT_EQ(plain.out.find("Frequency"), std::string::npos) << plain.out;
  dir.write("off_axis.txt", "5 20 0\n6 0 0\n90 10 0\n180 20 0\n");
  const run_result off = report(dir, "--dish=20 off_axis.txt h.txt");
  EXPECT_EQ(off.status, 1);
  EXPECT_NE(off.err.find("off_axis.txt: the spline through the points gives no usable value at 0 "
                         "degrees (bogus interpolation): start the points at 0 degrees, on the axis"),
            std::string::npos)
      << off.err;
}

/// The rows of parabeff's console table: half-angle, f/D, Edge, TOTAL,
/// Illum, Spillover, Blockage, Phase.
std::vector<std::vector<double>> interactive_table(const std::string& out) {
  std::vector<std::vector<double>> rows;
  for (std::string line : split_lines(out)) {
    if (line.find(" dB ") == std::string::npos) continue;
    for (char& c : line) c = c == '%' ? ' ' : c;
    const std::string::size_type db = line.find(" dB ");
    line.erase(db, 3);
    std::istringstream in(line);
    std::vector<double> row(8);
    bool read = true;
    for (double& v : row) read = read && static_cast<bool>(in >> v);
    if (read && row[0] >= 20 && row[0] <= 90) rows.push_back(row);
  }
  return rows;
}

// At whole degrees the report's classic figures are the figures of
// parabeff's table; between them they run on smoothly.
TEST_F(Report, TheClassicBudgetIsParabeffsTableAndContinuousBetween) {
  const run_result r = report(dir, "--dish=13 --feed=1.1 --shift=-0.2 --csv=t.csv e.txt h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const run_result interactive = run_program(dir, {"e.txt", "h.txt", "i.eps"},
                                             "P\n13\n1.1\nE\nt\nY\n-0.2\nQ\n");
  const std::vector<std::vector<double>> table = interactive_table(interactive.out);
  const csv_table csv = read_csv(read_file(dir.path("t.csv")));
  ASSERT_EQ(table.size(), 71u);
  ASSERT_EQ(csv.rows.size(), 71u);
  const char* columns[] = {"half_angle_deg", "f_over_D", "edge_dB", "classic_total_percent",
                           "classic_illumination_percent", "classic_spillover_percent",
                           "classic_blockage_percent", "classic_with_phase_percent"};
  const double places[] = {0.5, 0.0005, 0.005, 0.005, 0.005, 0.005, 0.005, 0.005};
  for (size_t i = 0; i < 71; ++i) {
    for (size_t c = 0; c < 8; ++c) {
      EXPECT_NEAR(csv.rows[i][csv.column(columns[c])], table[i][c], places[c])
          << table[i][0] << " " << columns[c];
    }
  }
  double before = -1;
  for (int tenth = 620; tenth <= 640; ++tenth) {
    const std::string angle = std::to_string(tenth / 10) + "." + std::to_string(tenth % 10);
    const run_result at = report(dir, "--dish=20 --shift=-0.2 --half-angle=" + angle +
                                          " --json=a.json e.txt h.txt");
    ASSERT_EQ(at.status, 0) << at.err;
    const double total = json::parse(read_file(dir.path("a.json")))["feeds"][0]["classic"]
                                    ["given_dish"]["classic"]["with_phase_percent"];
    if (before >= 0) {
      EXPECT_NEAR(total, before, 0.15) << angle;
    }
    before = total;
  }
}

// Outputs that are the same file, or an input of the run: refused before
// anything is written, and every file as it was.
TEST_F(Report, OutputsThatClashAreRefused) {
  std::filesystem::create_symlink("x.csv", dir.path("link.csv"));
  dir.write("n.out", "not read");
  struct clash_case {
    const char* args;
    const char* message;
  };
  for (const clash_case& c : {
           clash_case{"--csv=e.txt e.txt h.txt", "the output 'e.txt' is the E-plane pattern file"},
           clash_case{"--csv=./h.txt e.txt h.txt", "the output './h.txt' is the H-plane pattern file"},
           clash_case{"--json=n.out --nec=n.out", "the output 'n.out' is the NEC-2 output file"},
           clash_case{"--csv=x.csv --json=./x.csv e.txt h.txt", "two outputs are the same file"},
           clash_case{"--csv=x.csv --svg=link.csv e.txt h.txt", "two outputs are the same file"},
           clash_case{"--eps=p.eps --svg=p.eps e.txt h.txt", "two outputs are the same file"},
           clash_case{"--dish-m=1 --feed=100 --frequency=1296 e.txt h.txt",
                      "the feed's diameter is larger than the dish's"},
       }) {
    SCOPED_TRACE(c.args);
    const std::string e = read_file(dir.path("e.txt")), h = read_file(dir.path("h.txt"));
    const std::string args = c.args;
    const run_result r = report(dir, (args.rfind("--dish", 0) == 0 ? "" : "--dish=20 ") + args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir.path("e.txt")), e);
    EXPECT_EQ(read_file(dir.path("h.txt")), h);
    EXPECT_EQ(read_file(dir.path("n.out")), "not read");
    EXPECT_FALSE(file_exists(dir.path("x.csv")));
    EXPECT_FALSE(file_exists(dir.path("p.eps")));
  }
  // A device may take two outputs: it is written as it is.
  const run_result both = report(dir, "--dish=20 --csv=/dev/null --json=/dev/null e.txt h.txt");
  EXPECT_EQ(both.status, 0) << both.err;
  // Into a pipe: the CSV on standard output.
  const run_result piped = run_shell(dir, std::string("'") + PARABEFF_REPORT_BINARY +
                                              "' --dish=20 --csv=/dev/stdout e.txt h.txt | cat", "");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("shift_wavelengths,half_angle_deg"), std::string::npos) << piped.out;
}

// The beam, the surface and the noise: the figures in the summary and the
// JSON agree, the beam's CSV holds the cuts (its peak the gain), its pages
// render, a surface error costs its Ruze factor, and each elevation asked
// for has its line.
// A surface error in millimetres is the rms in wavelengths that the
// frequency gives (1 mm at 10368 MHz: 1 / 28.915 wavelengths), and its
// Ruze factor; past half a wavelength it is refused (14.458 mm there).
TEST_F(Report, ASurfaceInMillimetresIsItsWavelengthsAtTheFrequency) {
  const run_result r =
      report(dir, "--dish=20 --surface-rms-mm=1 -F 10368 --json=m.json e.txt h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const double wavelengths = 1e-3 / (299.792458 / 10368);
  const json surface = json::parse(read_file(dir.path("m.json")))["feeds"][0]["surface"];
  EXPECT_NEAR(surface["rms_wavelengths"].get<double>(), wavelengths, 1e-12);
  const double pi = std::acos(-1.0);
  EXPECT_NEAR(surface["ruze_percent"].get<double>(),
              100 * std::exp(-std::pow(4 * pi * wavelengths, 2)), 1e-9);
  EXPECT_NE(r.out.find("Surface: 0.0346 wavelengths rms, Ruze factor 82.79 %"), std::string::npos)
      << r.out;
  const run_result too_rough = report(dir, "--dish=20 --surface-rms-mm=14.5 -F 10368 e.txt h.txt");
  EXPECT_EQ(too_rough.status, 2);
  EXPECT_NE(too_rough.err.find("--surface-rms-mm takes at most half a wavelength, 14.458 mm at "
                               "10368 MHz"),
            std::string::npos)
      << too_rough.err;
  EXPECT_EQ(report(dir, "--dish=20 --surface-rms-mm=14.45 -F 10368 e.txt h.txt").status, 0);
}

TEST_F(Report, TheBeamTheSurfaceAndTheNoise) {
  const std::string dish = "--dish=20 --feed=1 --half-angle=62 ";
  const run_result smooth = report(dir, dish + "--json=s.json e.txt h.txt");
  ASSERT_EQ(smooth.status, 0) << smooth.err;
  const run_result r = report(
      dir, dish + "--surface-rms=0.0625 --beam-csv=b.csv --beam-eps=b.eps --beam-svg=b.svg "
                  "--elevation=5 --elevation=30:90:30 --e-plane=horizontal --json=b.json e.txt h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const json plain = json::parse(read_file(dir.path("s.json")))["feeds"][0];
  const json feed = json::parse(read_file(dir.path("b.json")))["feeds"][0];
  EXPECT_FALSE(plain.contains("beam"));
  EXPECT_FALSE(plain.contains("noise"));
  // Ruze: exp(-pi^2/16) off both gains, and off the BOR1 aperture efficiency.
  const double ruze = std::exp(-std::pow(std::acos(-1.0), 2) / 16);
  const json& given = feed["bor1"]["given_dish"];
  const json& given_plain = plain["bor1"]["given_dish"];
  EXPECT_NEAR(given["bor1"]["gain_dbi"].get<double>() - given_plain["bor1"]["gain_dbi"].get<double>(),
              10 * std::log10(ruze), 1e-9);
  EXPECT_NEAR(given["classic"]["gain_dbi"].get<double>() -
                  given_plain["classic"]["gain_dbi"].get<double>(),
              10 * std::log10(ruze), 1e-9);
  EXPECT_NEAR(given["surface_percent"].get<double>(), 100 * ruze, 1e-9);
  EXPECT_NEAR(feed["surface"]["ruze_percent"].get<double>(), 100 * ruze, 1e-9);
  // The beam at the given dish: its gain the BOR1 gain there.
  const json& beam = feed["beam"];
  EXPECT_EQ(beam["half_angle_deg"], 62);
  EXPECT_EQ(beam["gain_dbi"], given["bor1"]["gain_dbi"]);
  EXPECT_GT(beam["beamwidth_e_deg"].get<double>(), 1.029 * 180 / std::acos(-1.0) / 20);
  EXPECT_LT(beam["beamwidth_e_deg"].get<double>(), 1.6 * 180 / std::acos(-1.0) / 20);
  EXPECT_GT(beam["sidelobe_e_db"].get<double>(), 17.5);  // tapered: below the uniform disc's
  EXPECT_GT(beam["cross_polar_45_db"].get<double>(), 10);
  // The summary shows the same beam: each level (the JSON's dB below the
  // peak, as a level) to 0.01 dB, at its angle to 0.001 degree.
  auto at = [&](const char* db, const char* deg) {
    char text[80];
    std::snprintf(text, sizeof text, "%.2f dB at %.3f degrees", -beam[db].get<double>(),
                  beam[deg].get<double>());
    return std::string(text);
  };
  EXPECT_NE(r.out.find("  first sidelobe:   E-plane " + at("sidelobe_e_db", "sidelobe_e_deg") +
                       ", H-plane " + at("sidelobe_h_db", "sidelobe_h_deg") + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  cross-polar peak: " + at("cross_polar_45_db", "cross_polar_45_deg")),
            std::string::npos)
      << r.out;
  // On the axis there is no cross-polar field (J2(0) = 0): an empty cell,
  // not a number; the co-polar cells are the gain. The rows after it are
  // all numbers.
  std::vector<std::string> cut_lines = split_lines(read_file(dir.path("b.csv")));
  ASSERT_GT(cut_lines.size(), 100u);
  const std::string axis = cut_lines[1];
  EXPECT_EQ(axis.back(), ',') << axis;
  const csv_table axis_row = read_csv(cut_lines[0].substr(0, cut_lines[0].rfind(',')) + "\n" +
                                      axis.substr(0, axis.size() - 1) + "\n");
  ASSERT_EQ(axis_row.rows.size(), 1u);
  EXPECT_EQ(axis_row.rows[0][0], 0);
  for (size_t c = 1; c < axis_row.rows[0].size(); ++c) {
    EXPECT_EQ(axis_row.rows[0][c], beam["gain_dbi"].get<double>());
  }
  cut_lines.erase(cut_lines.begin() + 1);
  std::string cut_text;
  for (const std::string& line : cut_lines) cut_text += line + "\n";
  const csv_table cuts = read_csv(cut_text);
  EXPECT_EQ(cuts.header, (std::vector<std::string>{"angle_deg", "e_plane_co_dBi", "h_plane_co_dBi",
                                                   "plane_45_co_dBi", "plane_45_cross_dBi"}));
  for (const auto& row : cuts.rows) {
    for (size_t c = 1; c <= 4; ++c) EXPECT_LE(row[c], beam["gain_dbi"].get<double>() + 1e-9);
  }
  EXPECT_NEAR(cuts.rows.back()[0], 10 * std::max(beam["beamwidth_e_deg"].get<double>(),
                                                 beam["beamwidth_h_deg"].get<double>()), 1e-9);
  if (have_ghostscript()) {
    EXPECT_EQ(render_errors(dir.path("b.eps")), "");
  }
  EXPECT_NE(read_file(dir.path("b.svg")).find("<svg"), std::string::npos);
  // The noise: an entry per elevation, in order, G/T from its own parts.
  const json& noise = feed["noise"];
  ASSERT_EQ(noise.size(), 4u);
  const double elevations[] = {5, 30, 60, 90};
  for (size_t i = 0; i < 4; ++i) {
    const json& n = noise[i];
    EXPECT_EQ(n["elevation_deg"], elevations[i]);
    EXPECT_EQ(n["e_plane"], "horizontal");
    EXPECT_NEAR(n["antenna_k"].get<double>(),
                n["through_dish_k"].get<double>() + n["spillover_ground_k"].get<double>() +
                    n["spillover_sky_k"].get<double>(), 1e-9);
    EXPECT_NEAR(n["g_over_t_db_per_k"].get<double>(),
                beam["gain_dbi"].get<double>() -
                    10 * std::log10(n["antenna_k"].get<double>() + 35), 1e-9);
  }
  EXPECT_NE(r.out.find("-3 dB beamwidth:"), std::string::npos) << r.out;
  char ruze_text[64];
  std::snprintf(ruze_text, sizeof ruze_text, "Ruze factor %.2f %%", 100 * ruze);
  EXPECT_NE(r.out.find(ruze_text), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  elevation  dish K  ground K   sky K  antenna K  G/T dB/K\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("wrote b.csv\n"), std::string::npos);
}

// A feed whose planes are alike has no cross-polar field, and the summary
// says so instead of printing a number.
TEST_F(Report, AlikePlanesHaveNoCrossPolarPeak) {
  const run_result r = report(dir, "--dish=15 --beam --beam-csv=b.csv --json=b.json e.txt e.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("cross-polar peak: none"), std::string::npos) << r.out;
  EXPECT_TRUE(json::parse(read_file(dir.path("b.json")))["feeds"][0]["beam"]["cross_polar_45_db"]
                  .is_null());
  // The cross-polar column is empty, not a non-number.
  const std::vector<std::string> lines = split_lines(read_file(dir.path("b.csv")));
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[1].back(), ',');
}

// Several frequencies: a beam line and noise lines per frequency, and a
// beam page per frequency.
TEST_F(Report, SeveralFrequenciesGiveABeamAndNoiseLinePerFrequency) {
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  const std::string out = nec_output(dir, "dipole_rod_two_frequencies", "two");
  const run_result r = report(dir, "--dish-m=0.5 --beam-svg=beam.svg --elevation=20 "
                                   "--elevation=70 --surface-rms-mm=0.2 --nec=" + out);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = split_lines(r.out);
  auto block = [&](const std::string& heading) {
    std::vector<std::string> rows;
    bool in = false;
    for (const std::string& line : lines) {
      if (in && (line.empty() || line.rfind("wrote ", 0) == 0)) break;
      if (in) rows.push_back(line);
      if (line.rfind(heading, 0) == 0) in = true;
    }
    return rows;
  };
  // A heading row, then a line per frequency; the noise its model in
  // words, a heading row and a line per frequency and elevation.
  EXPECT_EQ(block("Beam of the dish at each frequency").size(), 1u + 2u) << r.out;
  const std::vector<std::string> noise = block("Noise (");
  ASSERT_EQ(noise.size(), 2u + 4u) << r.out;
  // A NEC-2 output gives the frequency: the sky by elevation.
  EXPECT_EQ(noise[0].rfind("  (the feed's power inside the rim sees the sky where the dish points "
                           "through the dish; its spillover the sky at its own elevation or the "
                           "ground", 0), 0u);
  EXPECT_NE(noise[2].find("20.0"), std::string::npos);
  EXPECT_NE(noise[3].find("70.0"), std::string::npos);
  EXPECT_EQ(count_lines_ending(r.out, "(in both budgets' efficiencies and gains)"), 2);
  int pages = 0;
  for (const std::string& line : lines) {
    if (line.rfind("wrote beam_", 0) == 0 && line.size() > 15 &&
        line.substr(line.size() - 4) == ".svg") {
      EXPECT_TRUE(file_exists(dir.path(line.substr(6))));
      ++pages;
    }
  }
  EXPECT_EQ(pages, 2);
}

}  // namespace

namespace {

// The feed's match and the BOR1 check from NEC-2 output: the impedance is
// what nec2c printed, VSWR and return loss follow from it; a dipole in front
// of a disc passes the check, two dipoles side by side do not, and their
// two excitations give a warning.
TEST_F(Report, TheMatchAndTheBor1CheckFromNec2c) {
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  const std::string disc = nec_output(dir, "dipole_disc_band", "disc");
  const run_result r = report(dir, "--dish=15 --json=d.json --z0=75 --nec=" + disc);
  ASSERT_EQ(r.status, 0) << r.err;
  // The impedances nec2c printed: the row after the input-parameter heading.
  std::vector<std::pair<double, double>> printed;
  const std::vector<std::string> lines = split_lines(read_file(dir.path(disc)));
  for (size_t i = 0; i + 3 < lines.size(); ++i) {
    if (lines[i].find("ANTENNA INPUT PARAMETERS") == std::string::npos) continue;
    std::istringstream row(lines[i + 3]);
    double v[8];
    for (double& x : v) row >> x;
    printed.push_back({v[6], v[7]});
  }
  const json feeds = json::parse(read_file(dir.path("d.json")))["feeds"];
  ASSERT_EQ(feeds.size(), 5u);
  ASSERT_EQ(printed.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const json& m = feeds[i]["match"];
    EXPECT_EQ(m["resistance_ohms"].get<double>(), printed[i].first);
    EXPECT_EQ(m["reactance_ohms"].get<double>(), printed[i].second);
    const std::complex<double> z(printed[i].first, printed[i].second);
    const double gamma = std::abs((z - 75.0) / (z + 75.0));
    EXPECT_NEAR(m["reflection"].get<double>(), gamma, 1e-12);
    EXPECT_NEAR(m["vswr"].get<double>(), (1 + gamma) / (1 - gamma), 1e-9);
    EXPECT_NEAR(m["return_loss_db"].get<double>(), -20 * std::log10(gamma), 1e-9);
    EXPECT_TRUE(feeds[i]["bor1_check"]["holds"].get<bool>()) << feeds[i]["bor1_check"];
  }
  EXPECT_EQ(r.err, "");
  // Two dipoles side by side: not of the BOR1 form; two excitations.
  const std::string pair = nec_output(dir, "two_dipoles_reflector", "pair");
  const run_result p = report(dir, "--dish=15 --json=p.json --nec=" + pair);
  ASSERT_EQ(p.status, 0) << p.err;
  const json check = json::parse(read_file(dir.path("p.json")))["feeds"][0]["bor1_check"];
  EXPECT_FALSE(check["holds"].get<bool>()) << check;
  EXPECT_GT(check["field_difference_db"].get<double>(), 2);
  EXPECT_NE(p.out.find("the feed is not of the BOR1 form"), std::string::npos) << p.out;
  EXPECT_NE(p.err.find("warning: " + pair + ": 2 excitations at 1296 MHz: the input impedance is "
                       "the first one's (tag 1, segment 11)"),
            std::string::npos)
      << p.err;
  // A larger tolerance lets it pass.
  const run_result loose = report(dir, "--dish=15 --bor1-tolerance=20 --nec=" + pair);
  EXPECT_EQ(loose.out.find("not of the BOR1 form"), std::string::npos);
  // At two frequencies the table says "no" for each, and the sentence
  // follows for each, with the half-angle the check used.
  std::string deck = read_file(EXAMPLES + "/nec/two_dipoles_reflector.nec");
  deck.replace(deck.find("FR 0 1 0 0 1296 0"), 17, "FR 0 2 0 0 1270 26");
  const run_result two =
      report(dir, "--dish=15 --half-angle=60 --nec=" + nec_output_of(dir, deck, "pair2"));
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_NE(two.out.find("  (the BOR1 check out to the beam's half-angle of 60.0 degrees)\n"),
            std::string::npos)
      << two.out;
  for (const char* mhz : {"1270.00", "1296.00"}) {
    EXPECT_NE(two.out.find(std::string("  ") + mhz + " MHz: over 1.00 dB: the feed is not of the "
                           "BOR1 form, and the polarization factor is approximate\n"),
              std::string::npos)
        << mhz << "\n" << two.out;
  }
  // Without a given dish each frequency's check goes out to its own best
  // dish: at 1000 and 1500 MHz the pair's differ, and the line says so.
  deck.replace(deck.find("FR 0 2 0 0 1270 26"), 18, "FR 0 2 0 0 1000 500");
  const run_result wide = report(dir, "--dish=15 --nec=" + nec_output_of(dir, deck, "wide"));
  ASSERT_EQ(wide.status, 0) << wide.err;
  EXPECT_NE(wide.out.find(" degrees at the first frequency, each frequency at its own)\n"),
            std::string::npos)
      << wide.out;
}

// --band --goal=gt: the band's lowest G/T, each frequency's system that of
// its own noise budget at the band's dish, and no other dish of the band
// better.
TEST_F(Report, ABandForGOverTHasTheLowestGOverTOfItsDish) {
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  const std::string disc = nec_output(dir, "dipole_disc_band", "disc");
  const std::string band_of = "--dish-m=3 --band --goal=gt --goal-elevation=10 --json=b.json --nec=" + disc;
  auto band_at = [&](const std::string& dish) {
    const run_result r = report(dir, band_of + dish);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(read_file(dir.path("b.json")));
  };
  const json whole = band_at("");
  const json band = whole["band"];
  EXPECT_EQ(band["goal_quantity"], "g_over_t");
  const double goal = band["goal_g_over_t_db_per_k"], half_angle = band["half_angle_deg"];
  double lowest = 1e9;
  for (const json& f : band["frequencies"]) {
    lowest = std::min(lowest, f["g_over_t_db_per_k"].get<double>());
    // G/T is the gain over the system: 10 log10 T_sys apart.
    EXPECT_NEAR(f["bor1_gain_dbi"].get<double>() - f["g_over_t_db_per_k"].get<double>(),
                10 * std::log10(f["system_k"].get<double>()), 1e-9);
  }
  EXPECT_NEAR(goal, lowest, 1e-9);
  // Each frequency's system, from its own noise budget at that dish.
  const run_result own = report(dir, "--dish-m=3 --elevation=10 --noise-csv=n.csv --half-angle=" +
                                         with_decimals(half_angle, 9) + " --nec=" + disc);
  ASSERT_EQ(own.status, 0) << own.err;
  // (The sun's column is empty without its flux: the system is the 11th.)
  const std::vector<std::string> noise = split_lines(read_file(dir.path("n.csv")));
  ASSERT_GE(noise.size(), 6u);
  ASSERT_EQ(noise[0].find("frequency_mhz,elevation_deg,sky_k,through_dish_k,atmosphere_k,spillover_ground_k,"
                          "spillover_sky_k,antenna_k,receiver_k,line_loss_db,system_k,"), 0u);
  for (size_t i = 0; i < 5; ++i) {
    std::stringstream row(noise[i + 1]);
    std::string cell;
    for (int c = 0; c < 11; ++c) std::getline(row, cell, ',');
    EXPECT_NEAR(std::stod(cell), band["frequencies"][i]["system_k"].get<double>(), 1e-6) << i;
  }
  // A dish given either side of it does no better.
  for (const double step : {-2.0, 2.0}) {
    const json other = band_at(" --half-angle=" + with_decimals(half_angle + step, 6))["band"];
    EXPECT_LT(other["goal_g_over_t_db_per_k"].get<double>(), goal) << step;
  }
  // The efficiency's band answer has a lower lowest G/T than this one.
  const run_result gain = report(dir, "--dish-m=3 --band --json=g.json --nec=" + disc);
  ASSERT_EQ(gain.status, 0) << gain.err;
  const json g = json::parse(read_file(dir.path("g.json")))["band"];
  const json at_gain = band_at(" --half-angle=" + with_decimals(g["half_angle_deg"].get<double>(), 9))["band"];
  EXPECT_LT(at_gain["goal_g_over_t_db_per_k"].get<double>(), goal);
}

// --band: one position and one dish for all frequencies, with its files;
// without a NEC-2 output it is refused.
TEST_F(Report, ABandHasOnePositionAndItsFiles) {
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  const std::string disc = nec_output(dir, "dipole_disc_band", "disc");
  const run_result r = report(dir, "--dish-m=3 --band --band-csv=b.csv --band-svg=b.svg "
                                   "--band-eps=b.eps --json=b.json --nec=" + disc);
  ASSERT_EQ(r.status, 0) << r.err;
  const json band = json::parse(read_file(dir.path("b.json")))["band"];
  EXPECT_EQ(band["goal"], "min");
  EXPECT_FALSE(band["dish_given"].get<bool>());
  EXPECT_TRUE(band["dish_in_metres"].get<bool>());
  ASSERT_EQ(band["frequencies"].size(), 5u);
  double lowest = 100;
  for (const json& f : band["frequencies"]) {
    lowest = std::min(lowest, f["bor1_aperture_percent"].get<double>());
    // Each frequency's own best is no worse than the band's position.
    EXPECT_GE(f["own_best_bor1_aperture_percent"].get<double>(),
              f["bor1_aperture_percent"].get<double>() - 1e-9);
    // The same position in metres: the shift in wavelengths grows with
    // the frequency.
    EXPECT_NEAR(f["shift_wavelengths"].get<double>(),
                band["position_m"].get<double>() * f["frequency_mhz"].get<double>() / 299.792458,
                1e-12);
  }
  EXPECT_NEAR(band["goal_percent"].get<double>(), lowest, 1e-9);
  const csv_table csv = read_csv(read_file(dir.path("b.csv")));
  ASSERT_EQ(csv.rows.size(), 5u);
  EXPECT_EQ(csv.header.front(), "frequency_MHz");
  EXPECT_EQ(csv.header.back(), "vswr");
  EXPECT_GT(csv.rows[0][csv.column("dish_wavelengths")], 12);  // 3 m at 1240 MHz
  // The CSV's rows are the JSON's: every column the JSON has too (named in
  // small letters there) holds the same number.
  int compared = 0;
  for (size_t i = 0; i < csv.rows.size(); ++i) {
    const json& f = band["frequencies"][i];
    for (size_t c = 0; c < csv.header.size(); ++c) {
      std::string key = csv.header[c];
      for (char& k : key) k = static_cast<char>(std::tolower(static_cast<unsigned char>(k)));
      if (!f.contains(key)) continue;
      EXPECT_DOUBLE_EQ(csv.rows[i][c], f[key].get<double>()) << key << " at row " << i;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 5 * 11);  // all but the half-angle, the position and the impedance
  if (have_ghostscript()) {
    EXPECT_EQ(render_errors(dir.path("b.eps")), "");
  }
  EXPECT_NE(read_file(dir.path("b.svg")).find("<svg"), std::string::npos);
  EXPECT_NE(r.out.find("The band: one feed position and one dish for all 5 frequencies"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  feed position: " +
                       with_decimals(1000 * band["position_m"].get<double>(), 3) + " mm"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("in metres, so in wavelengths it grows with the frequency"),
            std::string::npos);
  const run_result refused = report(dir, "--dish=20 --band e.txt h.txt");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--band needs the frequencies of a NEC-2 output"), std::string::npos);
}

}  // namespace

namespace {

// An offset dish: the geometry from --focal and --clearance or from the
// rim, the budget, the searches, the CSV over the tilts (or over f), the
// page; the options that do not go with it are refused.
// The summary tells the offset dish's geometry in the lengths it was given
// (metres to 0.1 mm, wavelengths to 0.001): the focus is f + x^2 / 4f from
// the rim at x from the axis, a rim 2 atan(x / 2f) off the parent's axis.
TEST_F(Report, AnOffsetDishsGeometryIsToldInItsOwnLengths) {
  const struct {
    const char* dish;
    double diameter, focal, clearance;
    const char* unit;
    int decimals;
  } cases[] = {{"--dish=20 --focal=14 --clearance=2", 20, 14, 2, " wavelengths", 3},
               {"--dish-m=0.6 --focal-m=0.5 --clearance-m=0.06 -F 11700", 0.6, 0.5, 0.06, " m", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dish);
    const run_result r = report(dir, std::string("--offset ") + c.dish + " e.txt h.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const double near = c.clearance, far = c.clearance + c.diameter, f = c.focal;
    const double near_deg = 2 * std::atan(near / (2 * f)) * 180 / M_PI,
                 far_deg = 2 * std::atan(far / (2 * f)) * 180 / M_PI;
    char lengths[300], angles[200], focus[300];
    std::snprintf(lengths, sizeof lengths,
                  "Offset dish: diameter %.*f%s, parent focal length %.*f%s, clearance %.*f%s\n",
                  c.decimals, c.diameter, c.unit, c.decimals, f, c.unit, c.decimals, near, c.unit);
    std::snprintf(angles, sizeof angles,
                  "  rim angles from the parent's axis: near %.2f, far %.2f degrees; bisector %.2f "
                  "degrees, half-angle %.2f,",
                  near_deg, far_deg, (near_deg + far_deg) / 2, (far_deg - near_deg) / 2);
    std::snprintf(focus, sizeof focus,
                  "  focus: %.*f%s from the near rim, %.*f%s from the far rim, %.*f%s above the "
                  "parent's vertex\n",
                  c.decimals, f + near * near / (4 * f), c.unit, c.decimals, f + far * far / (4 * f),
                  c.unit, c.decimals, f, c.unit);
    for (const char* line : {lengths, angles, focus}) {
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
  }
}

TEST_F(Report, AnOffsetDish) {
  const run_result r = report(dir, "--offset --dish=30 --focal=20 --clearance=3 --csv=o.csv "
                                   "--json=o.json --svg=o.svg --eps=o.eps e.txt h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const json offset = json::parse(read_file(dir.path("o.json")))["feeds"][0]["offset"];
  // The rim angles from their closed form 2 atan(x / 2f).
  EXPECT_NEAR(offset["near_rim_deg"].get<double>(), 2 * std::atan(3.0 / 40) * 180 / M_PI, 1e-9);
  EXPECT_NEAR(offset["far_rim_deg"].get<double>(), 2 * std::atan(33.0 / 40) * 180 / M_PI, 1e-9);
  EXPECT_NEAR(offset["tilt_deg"].get<double>(),
              (offset["near_rim_deg"].get<double>() + offset["far_rim_deg"].get<double>()) / 2,
              1e-12);
  // At the bisector the feed's axis is as far from either rim.
  EXPECT_NEAR(offset["near_rim_from_feed_deg"].get<double>(),
              offset["far_rim_from_feed_deg"].get<double>(), 1e-12);
  EXPECT_NEAR(offset["near_rim_from_feed_deg"].get<double>(),
              offset["half_angle_deg"].get<double>(), 1e-12);
  const json& b = offset["budget"];
  double product = 1;
  for (const char* factor : {"spillover_percent", "polarization_percent", "illumination_percent",
                             "phase_percent", "blockage_percent"}) {
    EXPECT_GT(b[factor].get<double>(), 0) << factor;
    EXPECT_LE(b[factor].get<double>(), 100 + 1e-9) << factor;
    product *= b[factor].get<double>() / 100;
  }
  EXPECT_NEAR(b["aperture_percent"].get<double>(), 100 * product, 1e-9);
  EXPECT_GE(offset["best_tilt"]["aperture_percent"].get<double>(),
            b["aperture_percent"].get<double>() - 1e-9);
  EXPECT_GE(offset["best_position"]["aperture_percent"].get<double>(),
            offset["best_tilt"]["aperture_percent"].get<double>() - 1e-9);
  const csv_table csv = read_csv(read_file(dir.path("o.csv")));
  ASSERT_EQ(csv.rows.size(), 41u);  // the bisector and 20 degrees either side
  EXPECT_EQ(csv.header.front(), "tilt_deg");
  EXPECT_NEAR(csv.rows[20][0], offset["tilt_deg"].get<double>(), 1e-9);
  EXPECT_EQ(csv.rows[20][csv.column("aperture_percent")], b["aperture_percent"].get<double>());
  if (have_ghostscript()) {
    EXPECT_EQ(render_errors(dir.path("o.eps")), "");
  }
  // The page's curves stand where the CSV says: the aperture efficiency
  // (red) and the spillover (blue), a point per row, their x and y each a
  // straight function of the tilt and the percentage.
  const std::string svg = read_file(dir.path("o.svg"));
  for (const auto& [stroke, column] : {std::make_pair("rgb(255,0,0)", "aperture_percent"),
                                       std::make_pair("rgb(0,0,255)", "spillover_percent")}) {
    const std::vector<std::pair<double, double>> curve = longest_svg_path(svg, stroke);
    ASSERT_EQ(curve.size(), csv.rows.size()) << stroke;
    const size_t k = csv.column(column), last = curve.size() - 1;
    // The scales from the rows farthest apart in tilt and in percentage.
    size_t low = 0, high = 0;
    for (size_t i = 0; i < csv.rows.size(); ++i) {
      if (csv.rows[i][k] < csv.rows[low][k]) low = i;
      if (csv.rows[i][k] > csv.rows[high][k]) high = i;
    }
    const double x_per_degree =
        (curve[last].first - curve[0].first) / (csv.rows[last][0] - csv.rows[0][0]);
    const double y_per_percent =
        (curve[high].second - curve[low].second) / (csv.rows[high][k] - csv.rows[low][k]);
    EXPECT_GT(x_per_degree, 0);
    EXPECT_LT(y_per_percent, 0);  // up the page for a higher percentage
    for (size_t i = 0; i < curve.size(); ++i) {
      EXPECT_NEAR(curve[i].first,
                  curve[0].first + x_per_degree * (csv.rows[i][0] - csv.rows[0][0]), 0.005)
          << stroke << " " << i;
      EXPECT_NEAR(curve[i].second,
                  curve[low].second + y_per_percent * (csv.rows[i][k] - csv.rows[low][k]), 0.005)
          << stroke << " " << i;
    }
  }
  EXPECT_NE(r.out.find("Offset dish: diameter 30.000 wavelengths"), std::string::npos) << r.out;
  // The summary states the JSON's budgets, at two decimals.
  for (const auto& [lead, budget] :
       {std::make_pair(std::string("wavelengths along its axis: "), b),
        std::make_pair("best tilt: " + with_decimals(offset["best_tilt_deg"].get<double>(), 2) +
                           " degrees: ",
                       offset["best_tilt"])}) {
    char words[300];
    std::snprintf(words, sizeof words,
                  "%.2f %%, %.2f dBi (spillover %.2f, polarization %.2f, illumination %.2f, "
                  "phase %.2f, blockage %.2f %%)",
                  budget["aperture_percent"].get<double>(), budget["gain_dbi"].get<double>(),
                  budget["spillover_percent"].get<double>(),
                  budget["polarization_percent"].get<double>(),
                  budget["illumination_percent"].get<double>(),
                  budget["phase_percent"].get<double>(), budget["blockage_percent"].get<double>());
    EXPECT_NE(r.out.find(lead + words), std::string::npos) << lead + words << "\n" << r.out;
  }
  EXPECT_EQ(r.out.find("Classic budget"), std::string::npos);
  // A family of dishes: a row per focal length.
  const run_result family = report(dir, "--offset --dish=30 --focal=15:25:5 --clearance=3 "
                                        "--csv=f.csv e.txt h.txt");
  ASSERT_EQ(family.status, 0) << family.err;
  const csv_table rows = read_csv(read_file(dir.path("f.csv")));
  ASSERT_EQ(rows.rows.size(), 3u);
  EXPECT_EQ(rows.header.front(), "focal_wavelengths");
  EXPECT_EQ(rows.rows[2][0], 25);
  // The rim in metres at a frequency: the same dish as its f and c.
  const double wavelength = 299.792458 / 10000;  // 10 GHz
  const double f = 20 * wavelength, c = 3 * wavelength, d = 30 * wavelength;
  const double xc = c + d / 2, tan_a = xc / (2 * f);
  const double height = d * std::sqrt(1 + tan_a * tan_a);
  const double depth = d * d / (16 * f * std::sqrt(1 + tan_a * tan_a));
  char rim[160];
  std::snprintf(rim, sizeof rim, "--rim-m=%.17g,%.17g,%.17g", d, height, depth);
  const run_result measured = report(dir, std::string("--offset ") + rim +
                                              " -F 10000 --json=m.json e.txt h.txt");
  ASSERT_EQ(measured.status, 0) << measured.err;
  const json m = json::parse(read_file(dir.path("m.json")))["feeds"][0]["offset"];
  EXPECT_NEAR(m["focal_wavelengths"].get<double>(), 20, 1e-9);
  EXPECT_NEAR(m["clearance_wavelengths"].get<double>(), 3, 1e-9);
  // In metres as given: 30, 20 and 3 wavelengths at 10 GHz.
  EXPECT_NE(measured.out.find("Offset dish: diameter " + with_decimals(d, 4) +
                              " m, parent focal length " + with_decimals(f, 4) +
                              " m, clearance " + with_decimals(c, 4) + " m"),
            std::string::npos)
      << measured.out;
  struct bad {
    const char* args;
    const char* message;
  };
  for (const bad& c : {bad{"--offset --dish=30 --clearance=3 e.txt h.txt", "needs its focal length"},
                       bad{"--offset --dish=30 --focal=20 e.txt h.txt", "needs its clearance"},
                       bad{"--dish=30 --focal=20 e.txt h.txt", "are for an offset dish"},
                       bad{"--dish=30 --focal-m=2 -F 1000 e.txt h.txt", "are for an offset dish"},
                       bad{"--dish=30 --clearance=3 e.txt h.txt", "are for an offset dish"},
                       bad{"--dish=30 --feed-tilt=10 e.txt h.txt", "are for an offset dish"},
                       bad{"--dish=30 --circular e.txt h.txt", "are for an offset dish"},
                       bad{"--rim-m=1,1.1,0.1 -F 1000 e.txt h.txt", "--rim-m is for an offset dish"},
                       bad{"--offset --rim-m=1,0.9,0.1 -F 1000 e.txt h.txt", "HEIGHT"},
                       bad{"--offset --rim-m=1,x,0.1 -F 1000 e.txt h.txt", "WIDTH,HEIGHT,DEPTH"},
                       bad{"--offset --rim-m=1,1.2,0.1 e.txt h.txt", "need the frequency"},
                       bad{"--offset --dish=30 --focal=20 --clearance=3 --beam e.txt h.txt",
                           "for a prime-focus dish"},
                       bad{"--offset --dish=30 --focal=0 --clearance=3 e.txt h.txt",
                           "--focal takes a length above 0"},
                       bad{"--offset --dish=30 --focal=20 --clearance=3 --feed-tilt=95 e.txt h.txt",
                           "--feed-tilt takes a number of degrees from -90 to 90"}}) {
    const run_result refused = report(dir, c.args);
    EXPECT_EQ(refused.status, 2) << c.args;
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << c.args << ": " << refused.err;
  }
}

}  // namespace

#include "page_pixels.h"

namespace {

// Every page of every kind keeps its ink inside its box: parabeff's pages
// in both modes, the report's page of graphs, the beam's, the offset
// dish's and the band's, each as EPS (Ghostscript's bbox device against
// its %%BoundingBox) and as SVG (rendered with room round its viewBox, no
// ink outside it). Long titles and a tall band of frequencies included.
TEST(Pages, EveryPageKeepsItsInkInsideItsBox) {
  REQUIRE_TOOL(have_renderers(), "gs, rsvg-convert and pngtopnm");
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  temp_dir dir;
  dir.write("e.txt", read_file(EXAMPLES + "/e_plane.txt"));
  dir.write("h.txt", read_file(EXAMPLES + "/h_plane.txt"));
  dir.write("band.nec", read_file(EXAMPLES + "/nec/dipole_disc_band.nec"));
  ASSERT_EQ(std::system(("cd '" + dir.path("") + "' && nec2c -i band.nec -o band.out > /dev/null 2>&1").c_str()), 0);
  const run_result run = run_shell(dir, std::string("exec '") + PARABEFF_BINARY +
                                            "' --svg e.txt h.txt example.eps",
                                   read_file(EXAMPLES + "/answers.txt"));
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& args :
       {std::string("--dish=20 --feed=1.5 --fd=0.4 --eps=p.eps --svg=p.svg --beam-eps=b.eps "
                    "--beam-svg=b.svg e.txt h.txt"),
        std::string("--offset --dish=20 --focal=8 --clearance=1 --feed=1 --eps=o.eps --svg=o.svg "
                    "e.txt h.txt"),
        std::string("--dish-m=3 --band --band-eps=band.eps --band-svg=band.svg --nec=band.out")}) {
    const run_result r = report(dir, args);
    ASSERT_EQ(r.status, 0) << args << "\n" << r.err;
  }
  for (const char* page : {"example", "sweep", "p", "b", "o", "band"}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(outside_bounding_box(dir.path(std::string(page) + ".eps")), "");
    EXPECT_EQ(svg_ink_outside(dir.path(std::string(page) + ".svg")), "");
  }
}

/// The texts an SVG page shows (its tspans' contents), in order.
std::vector<std::string> page_texts(const std::string& svg) {
  std::vector<std::string> texts;
  for (size_t at = svg.find("<tspan "); at != std::string::npos; at = svg.find("<tspan ", at + 1)) {
    const size_t start = svg.find('>', at) + 1;
    texts.push_back(svg.substr(start, svg.find("</tspan>", start) - start));
  }
  return texts;
}

bool shows(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The pages say what they show: the beam's page names its dish (f/D,
// half-angle, feed shift, gain) and its diameter to the summary's digits;
// the offset page's drawing carries D, f, c and the tilt, and its tilt axis
// is ticked at round steps.
TEST_F(Report, ThePagesNameTheirDishes) {
  const run_result r = report(dir, "--dish=12.97 --fd=0.4 --shift=-0.2 --beam-svg=b.svg "
                                   "--json=b.json e.txt h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const json beam = json::parse(read_file(dir.path("b.json")))["feeds"][0]["beam"];
  const std::vector<std::string> b = page_texts(read_file(dir.path("b.svg")));
  EXPECT_TRUE(shows(b, "Dish diameter = 12.97")) << ::testing::PrintToString(b);
  char dish[160];
  std::snprintf(dish, sizeof dish,
                "The dish: f/D 0.400, half-angle %.1f degrees, feed shift -0.200 wavelengths; "
                "gain %.2f dBi",
                beam["half_angle_deg"].get<double>(), beam["gain_dbi"].get<double>());
  EXPECT_TRUE(shows(b, dish)) << dish << "\n" << ::testing::PrintToString(b);
  const run_result o = report(dir, "--offset --dish=20 --focal=8 --clearance=1 --svg=o.svg e.txt h.txt");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> t = page_texts(read_file(dir.path("o.svg")));
  EXPECT_TRUE(shows(t, "D 20.000, f 8.000, c 1.000 wavelengths; the feed tilted 56.27 degrees"))
      << ::testing::PrintToString(t);
  // The tilts run 36.27 to 76.27: ticks at 40, 50, 60, 70 and no others.
  for (const char* tick : {"40", "50", "60", "70"}) EXPECT_TRUE(shows(t, tick)) << tick;
  for (const std::string& text : t) {
    EXPECT_EQ(text.find("36.27"), std::string::npos);
    EXPECT_EQ(text.find("46.27"), std::string::npos);
  }
}

}  // namespace

namespace {

// The examples' script writes the example patterns into the folder it is
// run from, or the one it is given, never beside itself: the same files
// as the bundled ones.
TEST(Examples, TheScriptWritesWhereItIsRun) {
  temp_dir dir;
  std::filesystem::create_directory(dir.path("given"));
  const std::string script = EXAMPLES + "/make_patterns.sh";
  const run_result here = run_shell(dir, "sh '" + script + "'", "");
  ASSERT_EQ(here.status, 0) << here.err;
  const run_result given = run_shell(dir, "sh '" + script + "' given", "");
  ASSERT_EQ(given.status, 0) << given.err;
  for (const char* name : {"e_plane.txt", "h_plane.txt"}) {
    EXPECT_EQ(read_file(dir.path(name)), read_file(EXAMPLES + "/" + name)) << name;
    EXPECT_EQ(read_file(dir.path(std::string("given/") + name)), read_file(EXAMPLES + "/" + name))
        << name;
  }
  EXPECT_EQ(run_shell(dir, "sh '" + script + "' a b", "").status, 2);
}

}  // namespace
