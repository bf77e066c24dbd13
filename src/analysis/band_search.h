// One feed position and one dish for a whole band: the search that
// maximises the lowest (or the mean) BOR1 aperture efficiency over the
// frequencies.
#ifndef PARABEFF_ANALYSIS_BAND_SEARCH_H_
#define PARABEFF_ANALYSIS_BAND_SEARCH_H_

#include <vector>

#include "analysis/feed_budget.h"
#include "analysis/noise_budget.h"
#include "base/failure.h"

/// One frequency of the band: the feed as the evaluators take it (it must
/// outlive the search), its request (the dish and feed diameters in
/// wavelengths at this frequency) and its wavelength.
struct band_member {
  const evaluated_feed* feed = nullptr;
  budget_request request;
  double wavelength_m = 0;  ///< above 0
  /// For a goal of G/T: the sky at this member's frequency (none: the
  /// uniform sky of the request's noise).
  const sky_model* sky = nullptr;
};

/// What the band's figure of merit is.
enum class band_goal { lowest, mean };

/// What to search.
struct band_request {
  double half_angle = 0;  ///< the dish's half-angle, degrees; 0: search it too
  band_goal goal = band_goal::lowest;
  /// When set, the goal is G/T (dB/K) instead of the efficiency: the
  /// noise of each member by this request (its elevation, ground,
  /// receiver and line; its half-angle the dish's), with the member's sky.
  const noise_request* gt = nullptr;
  /// From this many members on, threads work out the members' figures at
  /// once, a thread a core: the position's scans a member a thread and the
  /// answer's figures; and from evaluation_threads_from on, the members of
  /// each evaluation of the golden sections too. The same bits as one at a
  /// time (not in the web page's build, which has no threads).
  size_t threads_from = 2;
  size_t evaluation_threads_from = 8;
};

/// The band's answer: the one feed position (metres toward the dish from
/// the focus, the same at every frequency) and dish, and per member its
/// figures there and at its own best position on that dish.
struct band_answer {
  double position_m = 0;
  double half_angle = 0;
  bool half_angle_at_bound = false;  ///< the dish found at an end of the half-angles searched
  double position_reach_m = 0;       ///< how far either way the position was searched
  bool position_at_bound = false;    ///< the position found at an end of that reach
  double goal_value = 0;  ///< the lowest (or mean) BOR1 aperture efficiency (or G/T) there
  std::vector<dish_figures> at_band;
  /// For a goal of G/T: each member's system temperature and G/T there.
  std::vector<double> system_k, g_over_t_db;
  std::vector<dish_figures> own_best;
};

/// The half-angles the band's dish is searched over when it is not given:
/// the whole range a dish may have (f/D 28.6 to 0.21).
constexpr double BAND_LOWEST_HALF_ANGLE = 1;
constexpr double BAND_HIGHEST_HALF_ANGLE = 100;

/// The search: for a dish, a scan of the position over +-SEARCHED_SHIFT
/// wavelengths of the longest member (so that each member's own +-4
/// wavelengths are covered) in steps of 0.1 of them, then a golden-section
/// search between the neighbours of the best step to 1e-6 wavelengths; for
/// the dish, when it is not given, a scan of the half-angle over
/// BAND_LOWEST_HALF_ANGLE..BAND_HIGHEST_HALF_ANGLE in steps of 5 degrees
/// at most with the best position at each, then a golden-section search
/// between the neighbours of the best to 0.001 degrees. An answer at an
/// end of its range is flagged. The goal at a position is the lowest (or the mean) over
/// the members of the BOR1 aperture efficiency with the member's shift
/// position / wavelength (a fault counts as -1); or of its G/T, the BOR1
/// gain 10 log10(a (pi D / lambda)^2) over the system temperature of the
/// member's noise budget at that dish (a fault counts as -1e9; the noise
/// does not move with the position, only the gain). Needs one member at least;
/// a fault of a member's classic budget at the answer is its failure.
result<band_answer> search_band(const std::vector<band_member>& members,
                                const band_request& request);

#endif  // PARABEFF_ANALYSIS_BAND_SEARCH_H_
