// parabeff-report on a feed's whole pattern: a NEC-2 model with every phi
// run through nec2c at test time, its spillover against an integration of
// the engine's own rows written here; a table of a BOR1-form feed whose
// whole-pattern figures are its BOR1 figures; inputs refused.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nec_fragments.h"
#include "test_support.h"

namespace {

const double PI = std::acos(-1.0);
const double RAD = PI / 180;

run_result report(const temp_dir& dir, const std::string& args) {
  return run_shell(dir, "exec '" + std::string(PARABEFF_REPORT_BINARY) + "' " + args, "");
}

/// The columns of a CSV's second line by the names of its first.
std::vector<std::pair<std::string, double>> csv_row(const std::string& text, int row = 1) {
  const std::vector<std::string> lines = split_lines(text);
  std::vector<std::pair<std::string, double>> out;
  std::stringstream names(lines.at(0)), values(lines.at(row));
  std::string name, value;
  while (std::getline(names, name, ',') && std::getline(values, value, ',')) {
    out.push_back({name, std::stod(value)});
  }
  return out;
}
double column(const std::vector<std::pair<std::string, double>>& row, const std::string& name) {
  for (const auto& [n, v] : row) {
    if (n == name) return v;
  }
  ADD_FAILURE() << "no column " << name;
  return NAN;
}

/// theta, phi and |E|^2 of every row of the RADIATION PATTERNS table of a
/// nec2c output, read here on their own: the last four numbers of a row are
/// the magnitudes and phases of E(THETA) and E(PHI).
struct nec_power {
  double theta, phi, power;
};
std::vector<nec_power> nec_rows(const std::string& text) {
  std::vector<nec_power> rows;
  bool in_table = false;
  for (const std::string& line : split_lines(text)) {
    if (line.find("RADIATION PATTERNS") != std::string::npos) in_table = true;
    if (!in_table) continue;
    std::istringstream in(line);
    std::vector<double> numbers;
    std::string word;
    bool first = true, starts_with_number = false;
    while (in >> word) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      const bool is_number = end && *end == '\0';
      if (first) starts_with_number = is_number;
      first = false;
      if (is_number) numbers.push_back(v);
    }
    if (!starts_with_number) numbers.clear();
    if (numbers.size() < 10) {
      // The table ends at the first words after its rows.
      if (!rows.empty() && line.find_first_not_of(" \t\f") != std::string::npos) break;
      continue;
    }
    const size_t n = numbers.size();
    rows.push_back({numbers[0], numbers[1], numbers[n - 4] * numbers[n - 4] + numbers[n - 2] * numbers[n - 2]});
  }
  return rows;
}

/// The share of the rows' power within `rim` degrees of the axis: the sum
/// over the phi cuts (every 5 degrees) of |E|^2 sin(theta), by the
/// trapezoid rule in theta (every degree), the last part degree a
/// trapezoid of its own to the rim.
double rows_spillover(const std::vector<nec_power>& rows, double rim) {
  std::vector<double> ring(181, 0);
  for (const nec_power& n : rows) ring[static_cast<int>(n.theta)] += n.power * std::sin(n.theta * RAD);
  double on_dish = 0, whole = 0;
  for (int t = 0; t < 180; ++t) {
    const double piece = (ring[t] + ring[t + 1]) / 2;
    whole += piece;
    if (t + 1 <= rim) {
      on_dish += piece;
    } else if (t < rim) {
      const double f = rim - t, end = ring[t] + (ring[t + 1] - ring[t]) * f;
      on_dish += f * (ring[t] + end) / 2;
    }
  }
  return on_dish / whole;
}

/// nec2c's output of the bundled deck `name` in `dir`, as feed.out.
void run_deck(const temp_dir& dir, const std::string& name) {
  dir.write("feed.nec", read_file(std::string(PARABEFF_EXAMPLES) + "/nec/" + name + ".nec"));
  ASSERT_EQ(std::system(("cd '" + dir.path("") + "' && nec2c -i feed.nec -o feed.out > /dev/null 2>&1").c_str()), 0);
}

TEST(WholePatternRun, Nec2cModelsSpillWhatTheirOwnRowsSay) {
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  // A dipole over a disc (nearly of BOR1 form) and two dipoles side by
  // side (far from it: the BOR1 budget's spillover is points off).
  for (const char* deck : {"dipole_disc_whole", "two_dipoles_whole"}) {
    SCOPED_TRACE(deck);
    temp_dir dir;
    run_deck(dir, deck);
    const run_result r =
        report(dir, "--nec=feed.out --dish=13 --feed=1.5 --half-angle=64 --whole-csv=w.csv --json=w.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Whole pattern"), std::string::npos);
    const auto row = csv_row(read_file(dir.path("w.csv")));
    const std::vector<nec_power> rows = nec_rows(read_file(dir.path("feed.out")));
    ASSERT_EQ(rows.size(), 181u * 72u);
    // The rays leave the feed's phase centre, d out along its axis: the
    // rim at R = D/2, f - R^2/4f from the focus along the axis, is seen
    // from there at atan(R / (f - R^2/4f - d)).
    const double d = column(row, "phase_center_wavelengths");
    const double radius = 6.5, focal = 13 / (4 * std::tan(32 * RAD));
    const double rim = std::atan2(radius, focal - radius * radius / (4 * focal) - d) / RAD;
    const double expected = 100 * rows_spillover(rows, rim);
    EXPECT_NEAR(column(row, "spillover_percent"), expected, 0.3);
    double product = 1;
    for (const char* factor : {"spillover_percent", "polarization_percent", "illumination_percent",
                               "phase_percent", "blockage_percent", "surface_percent"}) {
      const double v = column(row, factor);
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 100);
      product *= v / 100;
    }
    EXPECT_NEAR(column(row, "aperture_percent"), 100 * product, 1e-9);
    EXPECT_GE(column(row, "best_aperture_percent"), column(row, "aperture_percent") - 1e-9);
    const nlohmann::json j = nlohmann::json::parse(read_file(dir.path("w.json")));
    // The JSON has the CSV's figures; the feed's disc shadows the dish.
    const nlohmann::json& at = j["feeds"][0]["whole"]["at"];
    for (const char* factor : {"spillover_percent", "polarization_percent", "illumination_percent",
                               "phase_percent", "blockage_percent", "surface_percent",
                               "aperture_percent"}) {
      EXPECT_NEAR(at[factor].get<double>(), column(row, factor), 1e-9) << factor;
    }
    EXPECT_LT(column(row, "blockage_percent"), 99.9);
    const double bor1_spillover = j["feeds"][0]["whole"]["bor1_spillover_percent"];
    // The summary tells how far the whole pattern is from the BOR1 budget
    // of the same place, in points.
    const double bor1_aperture = j["feeds"][0]["whole"]["bor1_aperture_percent"];
    char points[120];
    std::snprintf(points, sizeof points, ": the whole pattern %.2f points (spillover %.2f)\n",
                  at["aperture_percent"].get<double>() - bor1_aperture,
                  at["spillover_percent"].get<double>() - bor1_spillover);
    EXPECT_NE(r.out.find(points), std::string::npos) << points << r.out;
    if (std::string(deck) == "two_dipoles_whole") {
      EXPECT_GT(std::fabs(bor1_spillover - expected), 1.0);
    } else {
      EXPECT_LT(std::fabs(bor1_spillover - expected), 5.0);
    }
  }
}

TEST(WholePatternRun, TheTableParabeffNecWritesIsTheFieldOfItsNec2Output) {
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  temp_dir dir;
  run_deck(dir, "two_dipoles_whole");
  const run_result converted = run_shell(
      dir, "exec '" + std::string(PARABEFF_NEC_BINARY) + "' --full -o feed feed.out", "");
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_NE(converted.out.find("feed_full.txt"), std::string::npos);
  ASSERT_EQ(report(dir, "--nec=feed.out --dish=13 --half-angle=64 --whole-csv=nec.csv").status, 0);
  ASSERT_EQ(report(dir, "--pattern=feed_full.txt --dish=13 --half-angle=64 --whole-csv=table.csv").status, 0);
  const auto a = csv_row(read_file(dir.path("nec.csv"))), b = csv_row(read_file(dir.path("table.csv")));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i].second, b[i].second, 1e-6) << a[i].first;
}

/// A table of a feed of BOR1 form: cos^q power in the E-plane, cos^p in
/// the H-plane, in phase.
std::string bor1_table(double q, double p) {
  std::string out = "# frequency 1296 MHz\n# theta phi etheta_db etheta_phase ephi_db ephi_phase\n";
  char line[160];
  for (int t = 0; t <= 180; ++t) {
    const double c = std::cos(t * RAD);
    const double e = std::sqrt((t <= 90 ? std::pow(std::max(c, 0.0), q) : 0) + 1e-6);
    const double h = std::sqrt((t <= 90 ? std::pow(std::max(c, 0.0), p) : 0) + 1e-6);
    for (int k = 0; k < 72; ++k) {
      const double phi = 5 * k * RAD;
      const double et = e * std::cos(phi), ep = -h * std::sin(phi);
      std::snprintf(line, sizeof line, "%d %d %.9f %.6f %.9f %.6f\n", t, 5 * k,
                    20 * std::log10(std::max(std::fabs(et), 1e-12)), et < 0 ? 180.0 : 0.0,
                    20 * std::log10(std::max(std::fabs(ep), 1e-12)), ep < 0 ? 180.0 : 0.0);
      out += line;
    }
  }
  return out;
}

TEST(WholePatternRun, ATableOfABor1FeedGivesItsBor1Figures) {
  temp_dir dir;
  dir.write("feed.txt", bor1_table(12, 9));
  const run_result r = report(dir, "--pattern=feed.txt --dish=20 --half-angle=60 --whole-csv=w.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto row = csv_row(read_file(dir.path("w.csv")));
  EXPECT_DOUBLE_EQ(column(row, "frequency_mhz"), 1296);
  EXPECT_NEAR(column(row, "aperture_percent"), column(row, "bor1_aperture_percent"), 0.02);
  EXPECT_NEAR(column(row, "beam_off_axis_deg"), 0, 1e-6);
}

/// A table of a feed not of BOR1 form, the field at (theta, phi) that of
/// the feed's own frame at `own(theta, phi)`.
std::string turned_table(const std::function<std::pair<double, double>(double, double)>& own) {
  std::string out = "# frequency 1296 MHz\n# theta phi etheta_db etheta_phase ephi_db ephi_phase\n";
  char line[200];
  for (int t = 0; t <= 180; t += 2) {
    for (int k = 0; k < 72; ++k) {
      const auto [ot, op] = own(t, 5 * k);
      const double c = std::cos(ot * RAD), s = std::sin(ot * RAD), p = op * RAD;
      const double a = std::pow(std::max(c, 0.0), 4) + 1e-3;
      const std::complex<double> et = a * (std::cos(p) + 0.5 * s * s * std::cos(3 * p)) * std::polar(1.0, c);
      const std::complex<double> ep = -a * std::sin(p) * std::polar(1.0, c);
      std::snprintf(line, sizeof line, "%d %d %.12f %.9f %.12f %.9f\n", t, 5 * k,
                    20 * std::log10(std::max(std::abs(et), 1e-15)), std::arg(et) * 180 / PI,
                    20 * std::log10(std::max(std::abs(ep), 1e-15)), std::arg(ep) * 180 / PI);
      out += line;
    }
  }
  return out;
}

TEST(WholePatternRun, AFeedLookingAlongMinusZOrPolarizedAlongYGivesTheSameFigures) {
  // The same feed written as it looks along -z (its field at (theta, phi)
  // that of its own (180 - theta, -phi)) and turned to be polarized along
  // y (its own field at phi - 90): --axis=-z and --polarization=y take it
  // back into its own frame.
  temp_dir dir;
  dir.write("own.txt", turned_table([](double t, double p) { return std::make_pair(t, p); }));
  dir.write("minus_z.txt", turned_table([](double t, double p) { return std::make_pair(180 - t, -p); }));
  dir.write("along_y.txt", turned_table([](double t, double p) { return std::make_pair(t, p - 90); }));
  const std::string dish = " --dish=20 --half-angle=60 --whole-csv=";
  ASSERT_EQ(report(dir, "--pattern=own.txt" + dish + "own.csv").status, 0);
  ASSERT_EQ(report(dir, "--pattern=minus_z.txt --axis=-z" + dish + "minus_z.csv").status, 0);
  ASSERT_EQ(report(dir, "--pattern=along_y.txt --polarization=y" + dish + "along_y.csv").status, 0);
  const auto own = csv_row(read_file(dir.path("own.csv")));
  for (const char* other : {"minus_z.csv", "along_y.csv"}) {
    const auto row = csv_row(read_file(dir.path(other)));
    for (const char* name : {"spillover_percent", "polarization_percent", "aperture_percent",
                             "cross_polar_share_percent", "phase_center_wavelengths"}) {
      EXPECT_NEAR(column(row, name), column(own, name), 1e-6) << other << " " << name;
    }
  }
}

TEST(WholePatternRun, BehindASubreflectorTheWholePatternsSpilloverLooksUp) {
  // A feed that radiates only backward: at the prime focus of a dish
  // looking up it spills onto the sky, behind a sub onto the ground, in
  // the whole pattern's noise as in the BOR1 budget's.
  temp_dir dir;
  dir.write("back.txt", turned_table([](double t, double p) { return std::make_pair(180 - t, p); }));
  const std::string noise = " --dish=100 --fd=0.35 --elevation=90 --sky-k=10 --json=n.json";
  auto whole_ground = [&](const std::string& args) {
    const run_result r = report(dir, "--pattern=back.txt" + noise + args);
    EXPECT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(read_file(dir.path("n.json")));
    return j["feeds"][0]["whole"]["noise"][0]["spill_ground_k"].get<double>();
  };
  EXPECT_LT(whole_ground(""), 30);
  EXPECT_GT(whole_ground(" --dual=cassegrain --sub-diameter=8 --feed-angle=15"), 150);
}

TEST(WholePatternRun, AFeedMovedAlongTheAxisSpillsPastTheRimAsItSeesIt) {
  // A cos^2 feed (power) at a dish looking straight up, a sky of 0 K: all
  // it sees is the ground past the rim, 290 K times the power between the
  // rim's angle theta_r and 90 degrees over the whole, cos^3 theta_r; a
  // feed moved z toward the vertex sees the rim at atan(R / (F - z - R^2 /
  // (4 F))).
  temp_dir dir;
  dir.write("feed.txt", bor1_table(2, 2));
  const double d = 20, f = d / (4 * std::tan(30 * RAD)), r = d / 2;
  for (const double z : {0.0, 1.0, -1.5}) {
    const run_result run = report(dir, "--pattern=feed.txt --dish=20 --half-angle=60 --elevation=90 "
                                       "--sky-k=0 --ground-k=290 --json=n.json --feed-offset=0,0," +
                                           std::to_string(z));
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json n = nlohmann::json::parse(read_file(dir.path("n.json")))["feeds"][0]["whole"]["noise"][0];
    const double rim = std::atan2(r, f - z - r * r / (4 * f));
    EXPECT_NEAR(n["antenna_k"].get<double>(), 290 * std::pow(std::cos(rim), 3), 0.05) << z;
  }
}

TEST(WholePatternRun, AnOffsetInMillimetresIsTheSameOffsetInWavelengths) {
  // At 1296 MHz a wavelength is 299.792458 / 1296 m: 40 mm along the axis
  // and 12 mm across are these many wavelengths.
  temp_dir dir;
  dir.write("feed.txt", bor1_table(8, 6));
  const double wavelength_mm = 299792.458 / 1296;
  auto at = [&](const std::string& offset) {
    const run_result r = report(dir, "--pattern=feed.txt --dish=20 --half-angle=60 --json=o.json " + offset);
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(read_file(dir.path("o.json")))["feeds"][0]["whole"];
  };
  const nlohmann::json mm = at("--feed-offset-mm=12,0,40");
  const nlohmann::json wl = at("--feed-offset=" + std::to_string(12 / wavelength_mm) + ",0," +
                               std::to_string(40 / wavelength_mm));
  EXPECT_NEAR(mm["feed"]["z_wavelengths"].get<double>(), 40 / wavelength_mm, 1e-9);
  EXPECT_NEAR(mm["feed"]["x_wavelengths"].get<double>(), 12 / wavelength_mm, 1e-9);
  EXPECT_NEAR(mm["at"]["aperture_percent"].get<double>(), wl["at"]["aperture_percent"].get<double>(), 1e-4);
}

TEST(WholePatternRun, TheFeedsPositionForGOverTBeatsTheOneForGainAndItsNeighbours) {
  temp_dir dir;
  dir.write("feed.txt", bor1_table(2, 2));
  const std::string dish = "--pattern=feed.txt --dish=20 --half-angle=60 --sky-k=10 ";
  const run_result r = report(dir, dish + "--goal=gt --goal-elevation=20 --json=g.json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("best position for G/T at 20.0 degrees elevation"), std::string::npos);
  const nlohmann::json w = nlohmann::json::parse(read_file(dir.path("g.json")))["feeds"][0]["whole"];
  const nlohmann::json& g = w["gt_goal"];
  const double best = g["g_over_t_db_per_k"], z = g["position"]["z_wavelengths"];
  EXPECT_GE(best, g["gain_position_g_over_t_db_per_k"].get<double>() - 1e-9);
  // A broad feed on a deep dish spills to the ground: moving it toward
  // the vertex takes the rim's angle wider and the spillover down, and the
  // position for G/T lies on that side of the one for gain.
  EXPECT_GT(z, w["best_position"]["z_wavelengths"].get<double>());
  EXPECT_FALSE(g["at_bound"].get<bool>());
  // The same G/T from the feed put there, less either side of it.
  for (const double step : {-0.2, 0.0, 0.2}) {
    const run_result at = report(dir, dish + "--elevation=20 --json=n.json --feed-offset=0,0," +
                                          std::to_string(z + step));
    ASSERT_EQ(at.status, 0) << at.err;
    const double gt = nlohmann::json::parse(read_file(dir.path("n.json")))["feeds"][0]["whole"]["noise"][0]
                          ["g_over_t_db"];
    if (step == 0) {
      EXPECT_NEAR(gt, best, 2e-3);
    } else {
      EXPECT_LT(gt, best) << step;
    }
  }
}

TEST(WholePatternRun, InputsThatCannotBeUsedAreRefused) {
  temp_dir dir;
  dir.write("holed.txt", "# theta phi a b c d\n0 0 0 0 0 0\n0 90 0 0 0 0\n");
  dir.write("e.txt", "0 0 0\n90 -20 0\n");
  // NEC-2 output of two cuts only: no whole pattern.
  dir.write("two_cuts.out", std::string(nec_fragments::NEC_TOP) + nec_fragments::feed_tables(1296));
  struct case_ {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"--pattern=holed.txt --dish=10", 1, "holed.txt"},
      {"--pattern=holed.txt --pattern-format=cut --dish=10", 1, "holed.txt"},
      {"--pattern=holed.txt --nec=holed.txt --dish=10", 2, "once"},
      {"--feed-offset=1,0,0 --dish=10 e.txt e.txt", 2, "--feed-offset"},
      {"--pattern=holed.txt --feed-offset=1,0 --dish=10", 2, "--feed-offset"},
      {"--pattern=holed.txt --pattern-format=html --dish=10", 2, "--pattern-format"},
      {"--pattern=holed.txt --aperture-svg=holed.txt --dish=10", 2, "the pattern file"},
      {"--nec=two_cuts.out --whole-csv=w.csv --dish=10", 2, "do not go round the circle"},
      {"--nec=two_cuts.out --circular --dish=10", 2, "do not go round the circle"},
  };
  for (const case_& c : cases) {
    SCOPED_TRACE(c.args);
    const run_result r = report(dir, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
