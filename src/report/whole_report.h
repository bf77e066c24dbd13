// The report on a feed's whole pattern: its vector aperture field in the
// dish of the run, with the feed where it really stands.
#ifndef PARABEFF_REPORT_WHOLE_REPORT_H_
#define PARABEFF_REPORT_WHOLE_REPORT_H_

#include <vector>

#include "analysis/aperture_field.h"
#include "analysis/noise_budget.h"
#include "base/failure.h"
#include "field/far_field.h"
#include "report/report_options.h"

/// One step of the axial sweep of the feed's true position.
struct whole_position {
  double z = 0;            ///< wavelengths toward the vertex
  double aperture = 0, spillover = 0;
};

struct whole_report {
  offset_geometry geometry;      ///< wavelengths
  bool offset = false;
  double half_angle = 0;         ///< prime focus: the dish's, degrees
  double wavelength_m = 0;       ///< 0 when not known
  aperture_request request;      ///< the feed as placed (--feed-offset, the tilt)
  aperture_budget at;            ///< there
  feed_pose best;                ///< the best position (and tilt, offset dishes)
  aperture_budget at_best;
  /// The BOR1 budget of the same dish with the feed's phase centre at the
  /// focus (the phase-only model), to compare: its aperture efficiency and
  /// spillover (NaN for an offset dish: its own budget is in the offset
  /// report).
  double bor1_aperture = 0, bor1_spillover = 0;
  std::vector<aperture_cut> cuts;          ///< E (0), H (90), 45, then --beam-phi
  std::vector<whole_position> positions;   ///< for the page: the axial sweep
  aperture_map map;                        ///< for the page
  /// The noise at each elevation asked for (prime focus), its spillover
  /// from the whole pattern, its gain the whole pattern's at the feed's place.
  std::vector<noise_budget> noise;
  /// --goal=gt: the axial position best for G/T at the goal's elevation,
  /// its budget and noise, and the noise of the best position for gain.
  bool has_gt_goal = false;
  double gt_elevation = 0;
  feed_pose gt_pose;
  bool gt_at_bound = false;  ///< found at an end of the positions searched
  aperture_budget at_gt;
  noise_budget gt_noise, gain_best_noise;

  /// Lets go of what only the files need (the planes' samples, the sweep,
  /// the map), keeping the figures the summary gives: a run of many
  /// frequencies then holds a few hundred bytes a frequency.
  void drop_samples() {
    for (aperture_cut& c : cuts) {
      c.angle = {};
      c.co_dbi = {};
      c.cross_dbi = {};
    }
    positions = {};
    map = {};
  }
};

/// The whole pattern `field` (the feed's own frame) in the run's dish:
/// the prime-focus dish of `half_angle` degrees and `dish_diameter`
/// wavelengths, or the offset dish of the options (at `tilt` degrees);
/// `mhz` for sizes in millimetres; `with_page` fills the sweep and the
/// map; the noise (prime focus, the options' elevations) under `sky`
/// (none: one brightness). A failure of the budget (not_finite) as it
/// comes.
result<whole_report> evaluate_whole(const far_field& field, const report_options& options,
                                    double mhz, double dish_diameter, double half_angle,
                                    double feed_diameter, double surface_rms, bool offset,
                                    const offset_geometry& offset_dish, double tilt,
                                    bool with_page, const sky_model* sky = nullptr);

#endif  // PARABEFF_REPORT_WHOLE_REPORT_H_
