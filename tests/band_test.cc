// The band search on a model nec2c runs at test time: its one position
// beats every frequency's own best position on the lowest efficiency, and
// agrees with a brute-force scan of the position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/band_search.h"
#include "report/feed_report.h"
#include "report/report_inputs.h"

namespace {

/// The feeds of the band example as parabeff-report reads them, from an
/// output that nec2c makes now; empty when nec2c is not there.
std::vector<report_feed> band_feeds() {
  char folder[] = "/tmp/parabeff-band-XXXXXX";
  if (!::mkdtemp(folder)) return {};
  const std::string dir = folder;
  const std::string command = "cd '" + dir + "' && nec2c -i '" PARABEFF_EXAMPLES
                              "/nec/dipole_disc_band.nec' -o band.out > /dev/null 2>&1";
  std::vector<report_feed> feeds;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(dir + "/band.out");
    feed_reader reader(in, "band.out", cut_options(), phase_sign_choice::from_files);
    for (;;) {
      result<std::optional<report_feed>> next = reader.next();
      if (!next.ok() || !*next) break;
      feeds.push_back(**next);
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  return feeds;
}

TEST(Band, OnePositionForAllFrequencies) {
  const std::vector<report_feed> feeds = band_feeds();
  if (feeds.empty()) GTEST_SKIP() << "nec2c is not installed";
  ASSERT_EQ(feeds.size(), 5u);
  std::vector<band_member> members;
  for (const report_feed& f : feeds) {
    band_member m;
    m.feed = &f.planes;
    m.request.dish_diameter = 3 * f.mhz / LIGHT_M_MHZ;  // 3 m
    m.wavelength_m = LIGHT_M_MHZ / f.mhz;
    members.push_back(m);
  }
  for (band_goal goal : {band_goal::lowest, band_goal::mean}) {
    band_request request;
    request.half_angle = 66;
    request.goal = goal;
    const result<band_answer> band = search_band(members, request);
    ASSERT_TRUE(band.ok());
    // The goal at a position (metres), worked out here for every member.
    auto goal_at = [&](double position) {
      double lowest = 2, sum = 0;
      for (const band_member& m : members) {
        const result<dish_figures> d =
            dish_at(*m.feed, m.request, 66, position / m.wavelength_m);
        const double v = d.ok() ? d->bor1.aperture : -1;
        lowest = std::min(lowest, v);
        sum += v;
      }
      return goal == band_goal::lowest ? lowest : sum / members.size();
    };
    EXPECT_NEAR(band->goal_value, goal_at(band->position_m), 1e-12);
    // Brute force: every 0.001 wavelengths (of 1280 MHz) over +-1.
    const double wavelength = LIGHT_M_MHZ / 1280;
    double best = 0, best_value = -2;
    for (int i = -1000; i <= 1000; ++i) {
      const double v = goal_at(i * 0.001 * wavelength);
      if (v > best_value) {
        best_value = v;
        best = i * 0.001 * wavelength;
      }
    }
    EXPECT_NEAR(band->position_m / wavelength, best / wavelength, 0.01);
    EXPECT_GE(band->goal_value, best_value - 1e-9);
    // Each frequency's own best position is no better for the band.
    for (size_t i = 0; i < members.size(); ++i) {
      const double own = band->own_best[i].shift * members[i].wavelength_m;
      EXPECT_LE(goal_at(own), band->goal_value + 1e-12) << i;
      EXPECT_GE(band->own_best[i].bor1.aperture, band->at_band[i].bor1.aperture - 1e-12);
    }
  }
  // With the dish searched too, the goal is at least that of the given one.
  band_request free;
  const result<band_answer> found = search_band(members, free);
  band_request given;
  given.half_angle = 66;
  ASSERT_TRUE(found.ok());
  EXPECT_GE(found->goal_value, search_band(members, given)->goal_value - 1e-9);
  EXPECT_GT(found->half_angle, 20);
  EXPECT_LT(found->half_angle, 90);
}

}  // namespace
