// parabeff-report's noise under the sky by elevation: the background alone
// where the air and the galaxy are taken away, the system with a line
// before the receiver, the sun's Y-factor as its closed form, the uniform
// sky of --sky-k as before.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nec_fragments.h"
#include "test_support.h"

namespace {

const double PI = std::acos(-1.0);

run_result report(const temp_dir& dir, const std::string& args) {
  return run_shell(dir, "exec '" + std::string(PARABEFF_REPORT_BINARY) + "' " + args, "");
}

/// The rows of a CSV as name to value maps.
std::vector<std::map<std::string, double>> csv(const std::string& text) {
  const std::vector<std::string> lines = split_lines(text);
  std::vector<std::string> names;
  std::stringstream head(lines.at(0));
  for (std::string name; std::getline(head, name, ',');) names.push_back(name);
  std::vector<std::map<std::string, double>> rows;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    std::stringstream in(lines[i]);
    std::map<std::string, double> row;
    std::string value;
    for (size_t k = 0; k < names.size() && std::getline(in, value, ','); ++k) {
      row[names[k]] = value.empty() ? NAN : std::stod(value);
    }
    rows.push_back(row);
  }
  return rows;
}

void write_feed(const temp_dir& dir) {
  dir.write("feed.out", std::string(nec_fragments::NEC_TOP) + nec_fragments::feed_tables(1296, 5));
}

TEST(SkyRun, WithoutAirAndGalaxyTheSkyIsTheBackgroundAtEveryElevation) {
  temp_dir dir;
  write_feed(dir);
  const run_result r = report(dir, "--nec=feed.out --dish=20 --fd=0.4 --elevation=0:90:15 "
                                   "--zenith-opacity=0 --galaxy-k=0 --noise-csv=n.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& row : csv(read_file(dir.path("n.csv")))) {
    EXPECT_NEAR(row.at("sky_k"), 2.725, 1e-12);
    EXPECT_NEAR(row.at("atmosphere_k"), 0, 1e-12);
    EXPECT_NEAR(row.at("system_k"), row.at("antenna_k") + 35, 1e-9);
  }
}

TEST(SkyRun, ALineBeforeTheReceiverAddsItsNoiseAndMultipliesTheReceivers) {
  temp_dir dir;
  write_feed(dir);
  const run_result r = report(dir, "--nec=feed.out --dish=20 --fd=0.4 --elevation=30 "
                                   "--line-loss-db=1 --line-k=300 --receiver-k=50 --noise-csv=n.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto row = csv(read_file(dir.path("n.csv"))).at(0);
  const double loss = std::pow(10.0, 0.1);
  EXPECT_NEAR(row.at("system_k"), row.at("antenna_k") + 300 * (loss - 1) + loss * 50, 1e-9);
  // The air is warmer low down: more noise at 30 than at the zenith would
  // give, and the atmosphere's part inside what comes through the dish.
  EXPECT_GT(row.at("atmosphere_k"), 0);
  EXPECT_LT(row.at("atmosphere_k"), row.at("through_dish_k"));
}

TEST(SkyRun, TheSunsYFactorIsItsClosedForm) {
  temp_dir dir;
  write_feed(dir);
  const run_result r = report(dir, "--nec=feed.out --dish-m=3 --fd=0.4 --elevation=40 "
                                   "--solar-flux-at=80,1000 --solar-flux-at=160,2000 "
                                   "--noise-csv=n.csv --json=n.json");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto row = csv(read_file(dir.path("n.csv"))).at(0);
  const nlohmann::json j = nlohmann::json::parse(read_file(dir.path("n.json")));
  const nlohmann::json& feed = j["feeds"][0];
  // The flux interpolated in log f and log S: 80 (1296/1000)^1 at a slope of 1.
  const double sfu = 80 * 1.296;
  EXPECT_NEAR(feed["sky"]["solar_flux_sfu"].get<double>(), sfu, 1e-9 * sfu);
  const double gain = std::pow(10.0, feed["bor1"]["given_dish"]["bor1"]["gain_dbi"].get<double>() / 10);
  const double lambda = 299.792458 / 1296;
  const double area = gain * lambda * lambda / (4 * PI);
  const double beam = feed["sky"]["disc_beam_deg"].get<double>();
  const double x = std::log(2.0) * 0.53 * 0.53 / (beam * beam);
  const double share = (1 - std::exp(-x)) / x;
  const double y = 1 + share * sfu * 1e-22 * area / (2 * 1.380649e-23 * row.at("system_k"));
  EXPECT_NEAR(row.at("sun_y_db"), 10 * std::log10(y), 1e-6);
}

TEST(SkyRun, TheTenCentimetreFluxIsScaledToTheFrequencyAndGivenFluxesComeFirst) {
  temp_dir dir;
  write_feed(dir);
  auto sun = [&](const std::string& flux) {
    const run_result r = report(dir, "--nec=feed.out --dish-m=3 --fd=0.4 --elevation=40 " + flux +
                                         " --json=s.json --noise-csv=n.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    const nlohmann::json sky = nlohmann::json::parse(read_file(dir.path("s.json")))["feeds"][0]["sky"];
    return std::make_pair(sky, csv(read_file(dir.path("n.csv"))).at(0).at("sun_y_db"));
  };
  // A quiet sun gives less at 23 cm than at 10.7 cm (about 0.8 of it:
  // the observatories' 1415 MHz flux is some 0.8 to 0.85 of the 2800's at
  // low activity), and the Y-factor is that of the same flux given at the
  // frequency.
  const auto [scaled, scaled_y] = sun("--solar-flux=70");
  const double sfu = scaled["solar_flux_sfu"];
  EXPECT_EQ(scaled["solar_flux_from"], "scaled");
  EXPECT_GT(sfu, 0.7 * 70);
  EXPECT_LT(sfu, 0.9 * 70);
  const auto [given, given_y] = sun("--solar-flux-at=" + std::to_string(sfu) + ",1296");
  EXPECT_EQ(given["solar_flux_from"], "given");
  EXPECT_NEAR(given_y, scaled_y, 1e-6);
  // A flux given near the frequency wins over the scaled one; one far from
  // it leaves the scaled one.
  EXPECT_NEAR(sun("--solar-flux=70 --solar-flux-at=90,1300").first["solar_flux_sfu"].get<double>(), 90, 1e-9);
  EXPECT_NEAR(sun("--solar-flux=70 --solar-flux-at=90,5000").first["solar_flux_sfu"].get<double>(), sfu, 1e-9);
  const auto [none, none_y] = sun("--solar-flux-at=90,5000");
  EXPECT_EQ(none["solar_flux_from"], "none here");
  EXPECT_TRUE(std::isnan(none_y));
  for (const char* bad : {"--elevation=40 --solar-flux=0", "--elevation=40 --solar-flux=x",
                          "--solar-flux=70"}) {
    const run_result r = report(dir, std::string("--nec=feed.out --dish-m=3 --fd=0.4 ") + bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--solar-flux"), std::string::npos) << r.err;
  }
}

TEST(SkyRun, TheDishChosenForGOverTBeatsItsNeighboursAndTheDishForGain) {
  temp_dir dir;
  write_feed(dir);
  const run_result r = report(dir, "--nec=feed.out --dish-m=3 --goal=gt --goal-elevation=10 "
                                   "--json=g.json");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json g = nlohmann::json::parse(read_file(dir.path("g.json")))["feeds"][0]["gt_goal"];
  const double best = g["g_over_t_db_per_k"], half_angle = g["half_angle_deg"];
  EXPECT_GE(best, g["gain_dish_g_over_t_db_per_k"].get<double>() - 1e-9);
  EXPECT_GE(g["classic"]["g_over_t_db_per_k"].get<double>(),
            g["classic"]["gain_dish_g_over_t_db_per_k"].get<double>() - 1e-9);
  // The same G/T from the noise budget of that dish given, and less on
  // either side of it.
  for (const double step : {-1.0, 0.0, 1.0}) {
    const double h = half_angle + step;
    if (h < 20 || h > 90) continue;
    const run_result at = report(dir, "--nec=feed.out --dish-m=3 --half-angle=" + std::to_string(h) +
                                          " --elevation=10 --noise-csv=n.csv");
    ASSERT_EQ(at.status, 0) << at.err;
    const double gt = csv(read_file(dir.path("n.csv"))).at(0).at("g_over_t_db_per_k");
    if (step == 0) {
      EXPECT_NEAR(gt, best, 1e-3);
    } else {
      EXPECT_LE(gt, best + 1e-9) << h;
    }
  }
  EXPECT_EQ(report(dir, "--nec=feed.out --dish-m=3 --goal=gt").status, 2);
}

TEST(SkyRun, UnderShiftBestEachDishForGOverTHasItsOwnBestShift) {
  // The G/T found at a dish is that dish's BOR1 gain at its own best
  // position (the budget's given dish at its best position) over the
  // system of its noise budget (which does not move with the shift).
  temp_dir dir;
  write_feed(dir);
  const run_result r = report(dir, "--nec=feed.out --dish-m=3 --shift=best --goal=gt --goal-elevation=10 "
                                   "--json=g.json");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json g = nlohmann::json::parse(read_file(dir.path("g.json")))["feeds"][0]["gt_goal"];
  EXPECT_TRUE(g["shift_each_dish"].get<bool>());
  const double h = g["half_angle_deg"];
  const run_result at = report(dir, "--nec=feed.out --dish-m=3 --shift=best --half-angle=" + std::to_string(h) +
                                        " --elevation=10 --noise-csv=n.csv --json=n.json");
  ASSERT_EQ(at.status, 0) << at.err;
  const nlohmann::json own =
      nlohmann::json::parse(read_file(dir.path("n.json")))["feeds"][0]["bor1"]["given_dish_best_position"];
  EXPECT_NEAR(own["shift_wavelengths"].get<double>(), g["shift_wavelengths"].get<double>(), 1e-4);
  const double system = csv(read_file(dir.path("n.csv"))).at(0).at("system_k");
  EXPECT_NEAR(own["bor1"]["gain_dbi"].get<double>() - 10 * std::log10(system),
              g["g_over_t_db_per_k"].get<double>(), 1e-3);
}

TEST(SkyRun, TheNoisePageDrawsInsideItsBox) {
  REQUIRE_TOOL(have_ghostscript(), "Ghostscript");
  temp_dir dir;
  write_feed(dir);
  const run_result r = report(dir, "--nec=feed.out --dish=20 --fd=0.4 --elevation=0:90:10 --beam "
                                   "--noise-eps=n.eps --noise-svg=n.svg");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(render_errors(dir.path("n.eps")), "");
  EXPECT_EQ(outside_bounding_box(dir.path("n.eps")), "");
  const std::string svg = read_file(dir.path("n.svg"));
  EXPECT_NE(svg.find("Elevation, degrees"), std::string::npos);
  EXPECT_NE(svg.find("G/T, dB/K"), std::string::npos);
}

TEST(SkyRun, OneBrightnessEverywhereWithSkyKAsBefore) {
  temp_dir dir;
  write_feed(dir);
  const run_result r = report(dir, "--nec=feed.out --dish=20 --fd=0.4 --elevation=10 --sky-k=10 "
                                   "--noise-csv=n.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("the sky one brightness at every elevation"), std::string::npos);
  const auto row = csv(read_file(dir.path("n.csv"))).at(0);
  EXPECT_NEAR(row.at("sky_k"), 10, 1e-12);
  // Options of the sky by elevation are refused beside it.
  const run_result refused = report(dir, "--nec=feed.out --dish=20 --elevation=10 --sky-k=10 "
                                         "--zenith-opacity=0.01");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--zenith-opacity"), std::string::npos);
}

}  // namespace
