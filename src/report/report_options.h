// The options of parabeff-report.
#ifndef PARABEFF_REPORT_REPORT_OPTIONS_H_
#define PARABEFF_REPORT_REPORT_OPTIONS_H_

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "analysis/band_search.h"
#include "analysis/feed_budget.h"
#include "base/failure.h"
#include "field/field_files.h"
#include "nec/feed_cuts.h"
#include "report/report_inputs.h"

/// Speed of light, metres times MHz: a wavelength is this over the MHz.
constexpr double LIGHT_M_MHZ = 299.792458;

/// The most work one run takes: its feeds (frequencies) times its focal
/// lengths times its elevations, each counted as 1 when there are none.
constexpr double MOST_WORK = 100000;
/// The most frequencies a band search takes.
constexpr int MOST_BAND_FREQUENCIES = 5000;

/// Everything parabeff-report is told; sizes as given (wavelengths or
/// metres), resolved per frequency by `resolve`.
struct report_options {
  std::string e_file, h_file;  ///< two pattern files, or
  std::string nec_file;        ///< one NEC-2 output file, or a whole-pattern file (--pattern)
  /// The kind of `nec_file`: NEC-2 output (--nec), or what --pattern-format
  /// says (found from the content by default).
  field_format input_format = field_format::nec;
  bool pattern_input = false;  ///< `nec_file` came from --pattern
  /// The feed's reference point from the focus (--feed-offset, or
  /// --feed-offset-mm): x, y and z toward the vertex; wavelengths or mm.
  bool feed_offset_given = false;
  double feed_offset[3] = {0, 0, 0};
  bool feed_offset_mm = false;
  std::vector<double> beam_phis;   ///< more planes of the whole pattern's beam, degrees
  std::string aperture_svg_file, aperture_eps_file, whole_csv_file, whole_beam_csv_file;
  double dish_wavelengths = 0;
  double dish_metres = 0;
  double feed_wavelengths = 0;
  double feed_metres = 0;
  double frequency_mhz = 0;    ///< for sizes in metres (NEC-2 gives its own)
  phase_sign_choice phase_sign = phase_sign_choice::from_files;
  shift_choice shift_from = shift_choice::estimate;
  double shift = 0;
  double fd_ratio = 0;         ///< a dish to evaluate, by f/D, or
  double half_angle = 0;       ///< by half-angle, degrees
  std::string csv_file, json_file, eps_file, svg_file, sweep_csv_file;
  int max_shift = 2;           ///< the sweep runs from -max_shift to +max_shift
  cut_options cuts;            ///< how NEC-2 cuts are taken
  bool beam = false;           ///< the dish's beam (also with a span or a beam file)
  double beam_span = 0;        ///< degrees off the axis; 0: ten beamwidths
  std::string beam_csv_file, beam_svg_file, beam_eps_file;
  double surface_wavelengths = 0;  ///< rms surface error, or
  double surface_mm = 0;           ///< in millimetres (needs the frequency)
  std::vector<double> elevations;  ///< degrees: the noise budget at each
  bool e_plane_vertical = true;
  double sky_k = 10, ground_k = 290, receiver_k = 35;
  bool sky_k_given = false;        ///< --sky-k: one brightness everywhere, as before the sky model
  /// The sky by elevation (without --sky-k, at a known frequency): the
  /// galaxy's brightness at its reference frequency, the zenith opacity
  /// (NaN: the standard atmosphere's at the frequency), the air's
  /// temperature; a line before the receiver; the sun's flux at
  /// frequencies the observatories give, the moon.
  double galaxy_k = 17, galaxy_mhz = 408;
  std::string galaxy_name = "cold";
  double zenith_opacity = std::nan("");
  double atmosphere_k = 275;
  double line_loss_db = 0, line_k = 290;
  std::vector<std::pair<double, double>> solar_flux;  ///< (SFU, MHz), rising in MHz
  double solar_flux_10cm = std::nan("");               ///< SFU at 2800 MHz (--solar-flux)
  /// Not an option: a caller that needs only the goal's figures (the
  /// dishes at the shift in force, the band, the noise) leaves out the
  /// best positions' searches.
  bool goal_only = false;
  /// Not an option: the report of one feed of the input only, the one of
  /// this index (from 0; -1: every feed), those before it read past.
  int only_feed = -1;
  double moon_k = 210, moon_deg = 0.52, sun_deg = 0.53;
  std::string noise_csv_file, noise_svg_file, noise_eps_file;
  /// A dual-reflector dish (--dual): the kind, and two of the sub's
  /// parameters (NaN for the others), lengths in wavelengths or metres.
  bool dual = false;
  bool gregorian = false;
  double sub_diameter = std::nan(""), sub_diameter_m = std::nan("");
  double feed_angle = std::nan(""), magnification = std::nan(""), eccentricity = std::nan("");
  double focal_distance = std::nan(""), focal_distance_m = std::nan("");
  double sub_surface_mm = 0;     ///< the sub's rms surface error
  std::string dual_svg_file, dual_eps_file, dual_csv_file;
  bool goal_gt = false;           ///< --goal=gt: the best dish for G/T too
  double goal_elevation = std::nan("");  ///< --goal-elevation, degrees
  double z0 = 50;              ///< the line the feed's match is taken against, ohms
  double bor1_tolerance = 1;   ///< dB: a larger difference says the feed is not BOR1
  bool band = false;           ///< one position and dish for all frequencies
  band_goal goal = band_goal::lowest;
  std::string band_csv_file, band_svg_file, band_eps_file;

  std::string output_dir;      ///< every file inside this folder, swapped in whole; "" none

  bool offset = false;         ///< an offset dish (--offset)
  std::vector<double> focal_wavelengths, focal_metres;  ///< f, one or a range
  double clearance_wavelengths = 0, clearance_metres = 0;
  bool clearance_given = false;
  double rim_width = 0, rim_height = 0, rim_depth = 0;  ///< --rim-m, metres
  bool tilt_given = false;
  double feed_tilt = 0;        ///< degrees
  bool circular = false;

  /// The whole-pattern evaluation's own outputs are asked for.
  bool wants_whole_outputs() const {
    return feed_offset_given || !beam_phis.empty() || !aperture_svg_file.empty() ||
           !aperture_eps_file.empty() || !whole_csv_file.empty() || !whole_beam_csv_file.empty();
  }

  /// The band is to be searched.
  bool wants_band() const {
    return band || !band_csv_file.empty() || !band_svg_file.empty() || !band_eps_file.empty();
  }

  /// The work of one feed (MOST_WORK): its focal lengths times its
  /// elevations, each at least 1.
  double work_per_feed() const {
    const size_t focals = std::max(focal_wavelengths.size(), focal_metres.size());
    return static_cast<double>(std::max<size_t>(focals, 1)) *
           static_cast<double>(std::max<size_t>(elevations.size(), 1));
  }

  /// The beam is to be worked out.
  bool wants_beam() const {
    return beam || beam_span > 0 || !beam_csv_file.empty() || !beam_svg_file.empty() ||
           !beam_eps_file.empty();
  }
};

/// What parsing the arguments gave: options, or a request for the help or
/// the version.
struct parsed_options {
  enum class kind { run, help, version } what = kind::run;
  report_options options;
};

/// Parses the arguments (GNU style, getopt_long); or a usage failure whose
/// words name the option. Never exits or prints.
result<parsed_options> parse_report_options(int argc, char* argv[]);

/// The usage failure of `options` that give a size in metres when `mhz`
/// (the frequency of the feed, or the one given) is not above 0; ok else.
status missing_frequency(const report_options& options, double mhz);

/// The usage failure of a run whose `feeds`-th feed would take it past
/// MOST_WORK, or its band past MOST_BAND_FREQUENCIES; ok otherwise.
status check_work(const report_options& options, int feeds);

/// The text of --help.
const char* report_usage();

#endif  // PARABEFF_REPORT_REPORT_OPTIONS_H_
