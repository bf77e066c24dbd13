// The band search on a model nec2c runs at test time: its one position
// beats every frequency's own best position on the lowest efficiency, and
// agrees with a brute-force scan of the position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/band_search.h"
#include "plot/band_graph.h"
#include "plot/svg_page.h"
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
  if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) ADD_FAILURE() << "could not remove " << dir;
  return feeds;
}

TEST(Band, OnePositionForAllFrequencies) {
  const std::vector<report_feed> feeds = band_feeds();
  if (feeds.empty()) GTEST_SKIP() << "nec2c is not installed";
  ASSERT_EQ(feeds.size(), 5u);
  std::vector<evaluated_feed> taken;
  for (const report_feed& f : feeds) taken.push_back(evaluated(f.planes));
  std::vector<band_member> members;
  for (const report_feed& f : feeds) {
    band_member m;
    m.feed = &taken[members.size()];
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
      for (size_t k = 0; k < members.size(); ++k) {
        const band_member& m = members[k];
        const result<dish_figures> d =
            dish_at(feeds[k].planes, m.request, 66, position / m.wavelength_m);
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

namespace {

const double PI_HERE = 3.14159265358979323846;

/// A cos^q feed (power) with its phase centre `d` wavelengths from the
/// focus, on the grid.
feed_grid phased_cosine(double q, double d) {
  feed_grid feed;
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i * PI_HERE / 180);
    feed.e_power[i] = feed.h_power[i] = (i <= 90 ? std::pow(std::max(c, 0.0), q) : 0) + 1e-6;
    feed.e_phase[i] = feed.h_phase[i] = 2 * PI_HERE * d * (1 - c);
  }
  return feed;
}

// Optima past the old fences: a position beyond 4 wavelengths of the
// middle member (but within 4 of the longest), and a broad feed whose best
// dish lies beyond 90 degrees; each the brute-force scan's.
TEST(Band, ThreadsGiveTheSameAnswerToTheBit) {
  // The band's members worked out by threads at once (as a band of
  // hundreds of frequencies is) or one at a time: the same answer, to the
  // last bit, the dish searched too; forty members of the band's five feeds
  // at dishes of growing size (each its own shadow).
  const std::vector<report_feed> feeds = band_feeds();
  if (feeds.empty()) GTEST_SKIP() << "nec2c is not installed";
  std::vector<evaluated_feed> taken;
  for (const report_feed& f : feeds) taken.push_back(evaluated(f.planes));
  std::vector<band_member> members;
  for (int k = 0; k < 40; ++k) {
    const report_feed& f = feeds[static_cast<size_t>(k) % feeds.size()];
    band_member m;
    m.feed = &taken[static_cast<size_t>(k) % feeds.size()];
    m.request.dish_diameter = (3 + 0.01 * k) * f.mhz / LIGHT_M_MHZ;
    m.request.feed_diameter = 0.15 * f.mhz / LIGHT_M_MHZ;
    m.wavelength_m = LIGHT_M_MHZ / f.mhz;
    members.push_back(m);
  }
  // Threads for the scans only, and for every evaluation; the lowest and
  // the mean.
  for (const band_goal goal : {band_goal::lowest, band_goal::mean}) {
    band_request serial, scans, every;
    serial.threads_from = static_cast<size_t>(-1);
    scans.threads_from = 1;
    scans.evaluation_threads_from = static_cast<size_t>(-1);
    every.threads_from = 1;
    every.evaluation_threads_from = 1;
    serial.goal = scans.goal = every.goal = goal;
    const band_answer a = search_band(members, serial).value();
    for (const band_request& threads : {scans, every}) {
      const band_answer b = search_band(members, threads).value();
      EXPECT_EQ(a.position_m, b.position_m);
      EXPECT_EQ(a.half_angle, b.half_angle);
      EXPECT_EQ(a.goal_value, b.goal_value);
      ASSERT_EQ(a.own_best.size(), b.own_best.size());
      for (size_t i = 0; i < a.own_best.size(); ++i) {
        EXPECT_EQ(a.own_best[i].shift, b.own_best[i].shift) << i;
        EXPECT_EQ(a.at_band[i].bor1.aperture, b.at_band[i].bor1.aperture) << i;
      }
    }
  }
}

TEST(Band, FindsOptimaBeyondTheOldFences) {
  const double lengths[] = {1.0, 1.2, 1.5};  // metres
  const double centre = 5.4;                  // metres from the focus
  std::vector<feed_grid> feeds;
  for (double l : lengths) feeds.push_back(phased_cosine(2, -centre / l));
  std::vector<evaluated_feed> taken;
  for (const feed_grid& f : feeds) taken.push_back(evaluated(f));
  std::vector<band_member> members;
  for (size_t i = 0; i < feeds.size(); ++i) {
    band_member m;
    m.feed = &taken[i];
    m.request.dish_diameter = 12 / lengths[i];
    m.wavelength_m = lengths[i];
    members.push_back(m);
  }
  band_request given;
  given.half_angle = 60;
  const result<band_answer> far = search_band(members, given);
  ASSERT_TRUE(far.ok());
  const std::vector<feed_grid>* grids = &feeds;  // the members' feeds
  auto lowest_at = [&](double t0, double position) {
    double lowest = 2;
    for (size_t k = 0; k < members.size(); ++k) {
      const band_member& m = members[k];
      const result<dish_figures> d =
          dish_at((*grids)[k], m.request, t0, position / m.wavelength_m);
      lowest = std::min(lowest, d.ok() ? d->bor1.aperture : -1.0);
    }
    return lowest;
  };
  double best = 0, best_value = -2;
  for (double p = -6; p <= 6; p += 0.002) {
    const double v = lowest_at(60, p);
    if (v > best_value) {
      best_value = v;
      best = p;
    }
  }
  EXPECT_GT(std::fabs(best), 4 * 1.2);  // past the old reach
  EXPECT_NEAR(far->position_m, best, 0.005);
  EXPECT_GE(far->goal_value, best_value - 1e-9);
  EXPECT_FALSE(far->position_at_bound);
  // A broad feed in phase, cos^3 (theta/2) in power: its best dish is
  // beyond 90 degrees.
  std::vector<feed_grid> broad(3);
  for (feed_grid& f : broad) {
    for (int i = 0; i < GRID_SIZE; ++i) {
      f.e_power[i] = f.h_power[i] = std::pow(std::cos(i * PI_HERE / 360), 3) + 1e-6;
      f.e_phase[i] = f.h_phase[i] = 0;
    }
  }
  std::vector<evaluated_feed> broad_taken;
  for (const feed_grid& f : broad) broad_taken.push_back(evaluated(f));
  for (size_t i = 0; i < 3; ++i) members[i].feed = &broad_taken[i];
  grids = &broad;
  const result<band_answer> wide = search_band(members, band_request());
  ASSERT_TRUE(wide.ok());
  double best_t = 1, best_t_value = -2;
  for (double t = 1; t <= 100; t += 0.05) {
    const double v = lowest_at(t, 0);
    if (v > best_t_value) {
      best_t_value = v;
      best_t = t;
    }
  }
  EXPECT_GT(best_t, 90);
  EXPECT_NEAR(wide->half_angle, best_t, 0.1);
  EXPECT_GE(wide->goal_value, best_t_value - 1e-6);
}

// A band whose best dish lies past the range searched says so: a feed
// broad enough to want more than 100 degrees.
TEST(Band, AnOptimumAtTheEndOfTheRangeIsFlagged) {
  std::vector<feed_grid> feeds(2, phased_cosine(0.0, 0));
  for (feed_grid& f : feeds) {
    for (int i = 0; i < GRID_SIZE; ++i) f.e_power[i] = f.h_power[i] = 1;  // isotropic
  }
  std::vector<evaluated_feed> taken;
  for (const feed_grid& f : feeds) taken.push_back(evaluated(f));
  std::vector<band_member> members;
  for (size_t i = 0; i < feeds.size(); ++i) {
    band_member m;
    m.feed = &taken[i];
    m.request.dish_diameter = 10;
    m.wavelength_m = 1 + 0.1 * i;
    members.push_back(m);
  }
  const result<band_answer> band = search_band(members, band_request());
  ASSERT_TRUE(band.ok());
  EXPECT_TRUE(band->half_angle_at_bound) << band->half_angle;
  EXPECT_NEAR(band->half_angle, BAND_HIGHEST_HALF_ANGLE, 0.01);
}

}  // namespace

namespace {

/// The texts shown on `svg` (the contents of its tspans), in order.
std::vector<std::string> shown_texts(const std::string& svg) {
  std::vector<std::string> texts;
  for (size_t at = svg.find("<tspan "); at != std::string::npos; at = svg.find("<tspan ", at + 1)) {
    const size_t start = svg.find('>', at) + 1;
    texts.push_back(svg.substr(start, svg.find("</tspan>", start) - start));
  }
  return texts;
}

// The frequency axis of a band's page is marked at a round step, 1, 2 or 5
// times a power of ten, the first of them giving at most five steps over
// the band, on each of its three graphs.
TEST(BandPage, MarksTheFrequenciesAtARoundStep) {
  const struct {
    std::vector<double> mhz;
    std::vector<std::string> marks;
  } cases[] = {
      {{1240, 1270, 1300}, {"1240", "1260", "1280", "1300"}},    // 60 MHz: steps of 20
      {{10368, 10369.5}, {"10368", "10368.5", "10369", "10369.5"}},  // 1.5: steps of 0.5
      {{144, 146}, {"144", "144.5", "145", "145.5", "146"}},     // 2: steps of 0.5
      {{1296, 1296.5}, {"1296", "1296.1", "1296.2", "1296.3", "1296.4", "1296.5"}},  // 0.1
      {{5760}, {"5760"}},                                        // one frequency
  };
  for (const auto& c : cases) {
    band_series efficiency;
    efficiency.values.assign(c.mhz.size(), 70);
    band_series gain = efficiency;
    gain.values.assign(c.mhz.size(), 30);
    svg_page page("band");
    draw_band_page(page, "band", c.mhz, {efficiency}, {gain}, std::vector<double>(c.mhz.size(), 1.2));
    const std::vector<std::string> texts = shown_texts(page.text());
    for (const std::string& mark : c.marks) {
      EXPECT_EQ(std::count(texts.begin(), texts.end(), mark), 3) << mark;
    }
    // No mark between them: none of a finer step.
    for (const std::string& text : texts) {
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      if (*end != '\0' || v < c.mhz.front() - 1e-9 || v > c.mhz.back() + 1e-9) continue;
      EXPECT_NE(std::find(c.marks.begin(), c.marks.end(), text), c.marks.end()) << text;
    }
  }
}

}  // namespace
