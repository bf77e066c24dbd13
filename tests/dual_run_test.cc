// parabeff-report on a dual-reflector dish: an isotropic feed spills past
// the sub what the closed form says, a Cassegrain and a Gregorian of the
// same equivalent paraboloid and sub give the same budget, the feed's
// spillover looks forward at the sky, sets that cannot be built refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace {

const double PI = std::acos(-1.0);

run_result report(const temp_dir& dir, const std::string& args) {
  return run_shell(dir, "exec '" + std::string(PARABEFF_REPORT_BINARY) + "' " + args, "");
}

/// A pattern file of one level and phase from 0 to 180 degrees.
std::string isotropic() {
  std::string out;
  for (int a = 0; a <= 180; a += 2) out += std::to_string(a) + " 0 0\n";
  return out;
}

/// A pattern file (levels in dB below the maximum) of cos^q power out to
/// 90 degrees, 40 dB down behind, every 2 degrees.
std::string tapered(double q) {
  std::string out;
  for (int a = 0; a <= 180; a += 2) {
    const double c = std::cos(a * PI / 180);
    const double db = a < 90 ? std::min(40.0, -10 * q * std::log10(c)) : 40;
    out += std::to_string(a) + " " + std::to_string(db) + " 0\n";
  }
  return out;
}

nlohmann::json given_dish(const temp_dir& dir, const std::string& args) {
  const run_result r = report(dir, args + " --json=d.json e.txt h.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(read_file(dir.path("d.json")))["feeds"][0];
}

TEST(DualRun, AnIsotropicFeedSpillsPastTheSubWhatTheClosedFormSays) {
  temp_dir dir;
  dir.write("e.txt", isotropic());
  dir.write("h.txt", isotropic());
  for (const double angle : {10.0, 20.0, 35.0}) {
    const nlohmann::json f = given_dish(dir, "--dish=100 --fd=0.35 --dual=cassegrain --sub-diameter=8 "
                                             "--feed-angle=" + std::to_string(angle));
    const double expected = 100 * (1 - std::cos(angle * PI / 180)) / 2;
    EXPECT_NEAR(f["bor1"]["given_dish"]["bor1"]["spillover_percent"].get<double>(), expected, 0.01) << angle;
    EXPECT_NEAR(f["dual"]["feed_angle_deg"].get<double>(), angle, 1e-9);
  }
}

// The two reflectors' surface errors are independent: their rms adds as
// a root sum of squares, and Ruze's factor exp(-(4 pi sigma / lambda)^2)
// is that of the sum (10 GHz: a wavelength of 29.979 mm).
TEST(DualRun, TheSubsSurfaceErrorAddsToTheMainsInRuzesFactor) {
  temp_dir dir;
  dir.write("e.txt", tapered(4));
  dir.write("h.txt", tapered(4));
  const double lambda_mm = 299.792458 / 10;
  const struct {
    const char* errors;
    double main_mm, sub_mm;
  } cases[] = {{"--surface-rms-mm=0.6", 0.6, 0}, {"--sub-surface-rms-mm=0.8", 0, 0.8},
               {"--surface-rms-mm=0.6 --sub-surface-rms-mm=0.8", 0.6, 0.8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errors);
    const nlohmann::json f = given_dish(dir, std::string("--dish-m=10 --fd=0.35 -F 10000 --dual=cassegrain "
                                                         "--sub-diameter-m=1 --feed-angle=15 ") + c.errors);
    const double sigma = std::hypot(c.main_mm, c.sub_mm) / lambda_mm;
    const double ruze = std::exp(-std::pow(4 * PI * sigma, 2));
    EXPECT_NEAR(f["bor1"]["given_dish"]["surface_percent"].get<double>(), 100 * ruze, 1e-6);
  }
}

TEST(DualRun, ACassegrainAndAGregorianOfOneEquivalentParaboloidAgree) {
  temp_dir dir;
  dir.write("e.txt", tapered(40));
  dir.write("h.txt", tapered(32));
  const std::string common = "--dish=80 --fd=0.3 --sub-diameter=9 --magnification=5";
  const nlohmann::json c = given_dish(dir, common + " --dual=cassegrain");
  const nlohmann::json g = given_dish(dir, common + " --dual=gregorian");
  EXPECT_NEAR(c["bor1"]["given_dish"]["bor1"]["aperture_percent"].get<double>(),
              g["bor1"]["given_dish"]["bor1"]["aperture_percent"].get<double>(), 1e-9);
  EXPECT_NEAR(c["dual"]["equivalent_focal_wavelengths"].get<double>(), 5 * 0.3 * 80, 1e-9);
  // The two subs differ: with the main dish's rim below its focal plane
  // (a half-angle under 90 degrees) the Cassegrain's foci lie farther apart,
  // 2c = (D_s/2)(cot t_v + cot t_e) against (D_s/2)(cot t_e - cot t_v).
  EXPECT_GT(c["dual"]["focal_distance_wavelengths"].get<double>(),
            g["dual"]["focal_distance_wavelengths"].get<double>());
}

/// The value of `key` in a cassbeam parameter file ("key = value" lines).
double cassbeam_value(const std::string& params, const std::string& key) {
  const size_t at = params.find("\n" + key + " = ");
  if (at == std::string::npos) return std::nan("");
  return std::stod(params.substr(at + key.size() + 4));
}

TEST(DualRun, AgreesWithCassbeamOnACassegrainOfAGaussianFeed) {
  // cassbeam (Debian's Cassegrain ray tracer) on a 10 m dish of f/D 0.35
  // at 10 GHz, its surface given as r, z, dz/dr, the feed's phase centre
  // 0.5 m above the vertex and the sub's vertex at 3.2 m: the hyperboloid
  // of foci 3.0 m apart and eccentricity 1.25 (magnification 9, a sub of
  // 30 wavelengths, the feed's angle to its edge 9.08 degrees), and a
  // Gaussian feed, T (theta / theta_0)^2 dB down, the same in both planes.
  // What differs, and so is left out or allowed for:
  // - cassbeam does not count the sub's blockage without struts (its
  //   blockeff is 1): its total is compared with ours over our blockage;
  // - it samples the aperture on a grid of 256 points across and traces
  //   the rays to the surfaces found there, where we integrate the feed's
  //   pattern over its angle: its spillover and illumination come within
  //   0.3 points of ours (0.05 to 0.15 points measured);
  // - its Debian build takes the taper's reference angle from its
  //   `feedthetamax` (its `feedangle`, which its manual names, changes
  //   nothing) and stops on an assertion unless every parameter is given:
  //   both angles are set to theta_0 and every parameter is written.
  REQUIRE_TOOL(have_command("cassbeam"), "cassbeam");
  temp_dir dir;
  std::string geometry;
  char line[120];
  for (int i = 0; i <= 500; ++i) {
    const double r = 5.0 * i / 500;
    std::snprintf(line, sizeof line, "%.8f %.8f %.8f\n", r, r * r / 14, r / 7);
    geometry += line;
  }
  dir.write("geom.txt", geometry);
  const struct { double theta_0, taper_db; } FEEDS[] = {{9.08, 10}, {12, 14}, {20, 10}};
  for (const auto& feed : FEEDS) {
    const std::string angle = std::to_string(feed.theta_0), taper = std::to_string(feed.taper_db);
    dir.write("cb.in", "geom geom.txt\nsub_h 3.2\nfeed_x 0\nfeed_y 0\nfeed_z 0.5\nfeedtaper " + taper +
                           "\nfeedangle " + angle + "\nfeedthetamax " + angle +
                           "\nfreq 10\ncompute p\nout cb\nhole_radius 0.001\nlegwidth 0\nlegfoot 2.5\n"
                           "legapex 3.8\nroughness 0\noversamp 1\npixelsperbeam 10\nTsky 3\nTground 290\n"
                           "Trec 50\nmisceff 1\ndiffeff 1\nleggroundscatter 0\ngridsize 256\n");
    ASSERT_EQ(run_shell(dir, "cassbeam cb.in", "").status, 0);
    const std::string params = read_file(dir.path("cb.params"));
    std::string pattern;
    for (int a = 0; a <= 180; ++a) {
      pattern += std::to_string(a) + " " + std::to_string(std::min(80.0, feed.taper_db * std::pow(a / feed.theta_0, 2))) + " 0\n";
    }
    dir.write("e.txt", pattern);
    dir.write("h.txt", pattern);
    const nlohmann::json f = given_dish(dir, "--dish-m=10 --fd=0.35 -F 10000 --dual=cassegrain "
                                             "--focal-distance-m=3 --eccentricity=1.25");
    const nlohmann::json& b = f["bor1"]["given_dish"]["bor1"];
    // Our rays traced through both reflectors, as cassbeam's are.
    const nlohmann::json& t = f["dual"]["traced"];
    EXPECT_NEAR(t["sub_spillover_percent"].get<double>(), 100 * cassbeam_value(params, "subspilleff"), 0.3);
    EXPECT_NEAR(t["main_spillover_percent"].get<double>(), 100 * cassbeam_value(params, "prispilleff"), 0.1);
    EXPECT_NEAR(t["illumination_percent"].get<double>(), 100 * cassbeam_value(params, "illumeff"), 0.3);
    EXPECT_NEAR(b["spillover_percent"].get<double>(),
                100 * cassbeam_value(params, "subspilleff") * cassbeam_value(params, "prispilleff"), 0.3)
        << feed.theta_0;
    EXPECT_NEAR(b["illumination_percent"].get<double>(), 100 * cassbeam_value(params, "illumeff"), 0.3)
        << feed.theta_0;
    EXPECT_NEAR(b["aperture_percent"].get<double>() / (b["blockage_percent"].get<double>() / 100),
                100 * cassbeam_value(params, "totaleff"), 0.4)
        << feed.theta_0;
  }
}

TEST(DualRun, TheBestFeedAngleBeatsItsNeighboursBelowTheTablesRange) {
  // A Gaussian feed 10 dB down at 9 degrees: its best angle to the sub's
  // edge lies near 9.5 degrees (an edge taper of about 11 dB), below the
  // prime-focus table's 20; the dish built for it, and either side of it,
  // with the sub's size kept.
  temp_dir dir;
  std::string pattern;
  for (int a = 0; a <= 180; ++a) {
    pattern += std::to_string(a) + " " + std::to_string(std::min(80.0, 10 * std::pow(a / 9.0, 2))) + " 0\n";
  }
  dir.write("e.txt", pattern);
  dir.write("h.txt", pattern);
  const std::string dish = "--dish=300 --fd=0.35 --dual=cassegrain --sub-diameter=30 --feed-angle=";
  const nlohmann::json f = given_dish(dir, dish + "12");
  const double best = f["dual"]["best_feed_angle_deg"], value = f["dual"]["best_feed_angle_aperture_percent"];
  EXPECT_GT(best, 8.5);
  EXPECT_LT(best, 10.5);
  EXPECT_FALSE(f["dual"]["best_feed_angle_at_bound"].get<bool>());
  for (const double step : {-1.0, 0.0, 1.0}) {
    const double at = given_dish(dir, dish + std::to_string(best + step))["bor1"]["given_dish"]["bor1"]["aperture_percent"];
    if (step == 0) {
      EXPECT_NEAR(at, value, 1e-3);
    } else {
      EXPECT_LT(at, value) << step;
    }
  }
}

TEST(DualRun, TheCsvHasEveryFeedAngleAsTheDishBuiltForIt) {
  // Each row: the dish with that feed angle and the sub's size kept, as a
  // run given that angle says; the factors' product is the total.
  temp_dir dir;
  dir.write("e.txt", tapered(40));
  dir.write("h.txt", tapered(32));
  const std::string dish = "--dish=300 --fd=0.35 --dual=gregorian --sub-diameter=30 --feed-angle=";
  const run_result r = report(dir, dish + "12 --dual-csv=d.csv e.txt h.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = split_lines(read_file(dir.path("d.csv")));
  ASSERT_EQ(lines.at(0), "frequency_mhz,feed_angle_deg,magnification,spillover_percent,polarization_percent,"
                         "illumination_percent,phase_percent,blockage_percent,aperture_percent,gain_dbi");
  ASSERT_EQ(lines.size(), 1u + 71);  // 1 to 71 degrees, below the main dish's 71.08
  for (const int angle : {5, 12, 30}) {
    std::stringstream row(lines[angle]);
    std::vector<double> v;
    for (std::string cell; std::getline(row, cell, ',');) v.push_back(cell.empty() ? NAN : std::stod(cell));
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[1], angle);
    EXPECT_NEAR(v[8], v[3] * v[4] * v[5] * v[6] * v[7] / 1e8, 1e-9);
    const nlohmann::json b = given_dish(dir, dish + std::to_string(angle))["bor1"]["given_dish"]["bor1"];
    EXPECT_NEAR(v[8], b["aperture_percent"].get<double>(), 1e-9) << angle;
    EXPECT_NEAR(v[3], b["spillover_percent"].get<double>(), 1e-9) << angle;
  }
  EXPECT_EQ(report(dir, "--dish=300 --fd=0.35 --dual-csv=d.csv e.txt h.txt").status, 2);
}

TEST(DualRun, TheFeedsSpilloverLooksAtTheSkyWhenTheDishLooksUp) {
  // A feed that radiates only backward (past 90 degrees off its axis): at
  // a prime focus it looks down at the dish and spills onto the sky behind
  // it when the dish points at the zenith; behind a sub it looks up and
  // spills onto the ground.
  temp_dir dir;
  std::string back;
  for (int a = 0; a <= 180; a += 2) {
    // 60 dB down to 90 degrees, rising smoothly to the maximum at 110 and on.
    const double t = std::min(1.0, std::max(0.0, (a - 90) / 20.0));
    back += std::to_string(a) + " " + std::to_string(60 - 60 * t * t * (3 - 2 * t)) + " 0\n";
  }
  dir.write("e.txt", back);
  dir.write("h.txt", back);
  const std::string noise = " --elevation=90 --sky-k=10 --ground-k=290 --noise-csv=n.csv e.txt h.txt";
  ASSERT_EQ(report(dir, "--dish=100 --fd=0.35" + noise).status, 0);
  const std::string prime = read_file(dir.path("n.csv"));
  ASSERT_EQ(report(dir, "--dish=100 --fd=0.35 --dual=cassegrain --sub-diameter=8 --feed-angle=15" + noise).status, 0);
  const std::string dual = read_file(dir.path("n.csv"));
  auto ground = [](const std::string& csv) {
    const std::string row = csv.substr(csv.find('\n') + 1);
    // frequency, elevation, sky, through dish, atmosphere, ground, ...
    size_t at = 0;
    for (int k = 0; k < 5; ++k) at = row.find(',', at) + 1;
    return std::stod(row.substr(at));
  };
  EXPECT_LT(ground(prime), 5);
  EXPECT_GT(ground(dual), 250);
}

TEST(DualRun, ThePageDrawsBothKindsInsideItsBox) {
  REQUIRE_TOOL(have_ghostscript(), "Ghostscript");
  temp_dir dir;
  dir.write("e.txt", tapered(12));
  dir.write("h.txt", tapered(10));
  for (const char* kind : {"cassegrain", "gregorian"}) {
    const run_result r = report(dir, std::string("--dish=40 --fd=0.35 --sub-diameter=5 --magnification=3 "
                                                 "--dual=") + kind + " --dual-eps=d.eps --dual-svg=d.svg e.txt h.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(render_errors(dir.path("d.eps")), "") << kind;
    EXPECT_EQ(outside_bounding_box(dir.path("d.eps")), "") << kind;
    EXPECT_NE(read_file(dir.path("d.svg")).find("Feed angle to the sub"), std::string::npos);
  }
}

TEST(DualRun, SetsThatCannotBeBuiltAreRefused) {
  temp_dir dir;
  dir.write("e.txt", isotropic());
  dir.write("h.txt", isotropic());
  for (const char* args : {"--dish=100 --fd=0.35 --dual=cassegrain --sub-diameter=8",
                           "--dish=100 --dual=cassegrain --sub-diameter=8 --feed-angle=10",
                           "--dish=100 --fd=0.35 --dual=cassegrain --sub-diameter=8 --magnification=0.5",
                           "--dish=100 --fd=0.35 --sub-diameter=8 --feed-angle=10",
                           "--dish=100 --fd=0.35 --dual=bent --sub-diameter=8 --feed-angle=10"}) {
    const run_result r = report(dir, std::string(args) + " e.txt h.txt");
    EXPECT_EQ(r.status, 2) << args << ": " << r.err;
  }
}

}  // namespace
