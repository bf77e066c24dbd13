// The one state object of a parabeff run.
#ifndef PARABEFF_RUN_ANALYSIS_RECORD_H_
#define PARABEFF_RUN_ANALYSIS_RECORD_H_

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "base/failure.h"
#include "pattern/grid.h"
#include "pattern/pattern_file.h"
#include "plot/eps_page.h"
#include "plot/svg_page.h"

/// Everything that one operation of a run leaves for a later one, for a single
/// run. The driver constructs exactly one and hands it to every operation; no
/// operation keeps state of its own between calls.
///
/// The operations are thin callers of the core, all in src/run: the
/// dialogue (dialogue.cc), the pattern input (record_input.cc), the analysis
/// (record_analysis.cc) and the EPS page (record_plot.cc). An operation that
/// can fail returns its status, and the driver ends the run on a failure by
/// way of end_run (run_failure.h), which writes the message. Fields are
/// public, tables are fixed-size arrays inside the record, and no table is
/// ever written past its end.
class analysis_record {
 public:
  analysis_record();
  analysis_record(const analysis_record&) = delete;
  analysis_record& operator=(const analysis_record&) = delete;

  // --- Fields. "W:" names the writers, "R:" the readers. ---

  /// Pattern files read so far: 0, 1 after the E-plane, 2 after the H-plane.
  /// W: read_pattern_file (adds 1). R: resample_power, resample_phase (1 picks
  /// the E-plane tables, any other value the H-plane tables).
  int files_read;
  /// Data points read from the latest pattern file, 0 to 181.
  /// W: read_pattern_file. R: resample_power, resample_phase.
  int point_count;
  /// True when graphs are drawn in colour. W: begin_plot_file (N gives
  /// false, Y or S give true, other answers keep it). R: the four graph
  /// operations.
  bool color_plot;
  /// True when the colour answer was S (curves one point wider).
  /// W: begin_plot_file. R: the four graph operations. True only while
  /// color_plot is.
  bool special_plot;
  /// +1, or -1 for NEC2 phase data. W: ask_setup_questions. R: read_pattern_file.
  float phase_sign;
  /// What each pattern file read so far says of its phases (0 the E-plane,
  /// 1 the H-plane). W: read_pattern_file. R: the driver, which warns when
  /// both say the opposite of the answer.
  phase_origin stated_origin[2] = {phase_origin::unstated, phase_origin::unstated};
  /// Angle of raw point j, degrees, strictly increasing. W: read_pattern_file.
  /// R: resample_power, resample_phase (spline abscissae).
  double raw_angle[GRID_SIZE];
  /// Relative power of raw point j, 10^(-dB/10). W: read_pattern_file.
  /// R: resample_power.
  double raw_power[GRID_SIZE];
  /// Unwrapped phase of raw point j times phase_sign, radians.
  /// W: read_pattern_file. R: resample_phase.
  double raw_phase[GRID_SIZE];
  /// E-plane relative power at i degrees, never negative. W: resample_power
  /// while files_read is 1. R: estimate_phase_center, combine_planes,
  /// draw_pattern_plot.
  double e_power[GRID_SIZE];
  /// H-plane relative power at i degrees. W: resample_power while files_read
  /// is not 1. R: as e_power.
  double h_power[GRID_SIZE];
  /// E-plane phase at i degrees, radians. W: resample_phase while files_read
  /// is 1. R: estimate_phase_center, apply_phase_center_shift.
  double e_phase[GRID_SIZE];
  /// H-plane phase at i degrees, radians. W: resample_phase while files_read
  /// is not 1. R: as e_phase.
  double h_phase[GRID_SIZE];
  /// E-plane phase less the path phase of the shift in force, relative to
  /// e_phase[0]; entries 0..100 only, 101..180 stay 0.
  /// W: apply_phase_center_shift. R: combine_planes, draw_phase_plot.
  double e_phase_error[GRID_SIZE];
  /// The same for the H-plane, also relative to e_phase[0]. W/R: as above.
  double h_phase_error[GRID_SIZE];
  /// sqrt of the mean of e_power and h_power. W: combine_planes.
  /// R: compute_efficiency_table, compute_shift_efficiency.
  double mean_amplitude[GRID_SIZE];
  /// Signed sqrt of the mean in-phase (cosine-weighted) power of both planes.
  /// W: combine_planes. R: compute_efficiency_table, compute_shift_efficiency.
  double inphase_amplitude[GRID_SIZE];
  /// Dish diameter, wavelengths, above 0. W: ask_setup_questions.
  /// R: compute_efficiency_table, begin_plot_file.
  double dish_diameter;
  /// Feed (or feed support) diameter, wavelengths, 0 or more.
  /// W: ask_setup_questions. R: compute_efficiency_table, begin_plot_file.
  double feed_diameter;
  /// f/D at half-angle k (20..90); entry 0 holds the f/D of the last sweep.
  /// W: compute_efficiency_table (clears 0..90, fills 20..90),
  /// compute_shift_efficiency (entry 0). R: draw_efficiency_graph,
  /// draw_displacement_graph (entry 0).
  double fd_ratio[HALF_ANGLE_SIZE];
  /// Total efficiency without phase error (column TOTAL).
  /// W: compute_efficiency_table. R: draw_efficiency_graph.
  double eff_no_phase[HALF_ANGLE_SIZE];
  /// Illumination efficiency. W/R: as eff_no_phase.
  double eff_illum[HALF_ANGLE_SIZE];
  /// Spillover efficiency. W/R: as eff_no_phase.
  double eff_spill[HALF_ANGLE_SIZE];
  /// Feed-blockage efficiency. W/R: as eff_no_phase.
  double eff_block[HALF_ANGLE_SIZE];
  /// After a table: efficiency with phase error at half-angle k (column Phase);
  /// after a sweep: the efficiency of step s. W: compute_efficiency_table
  /// (0..90), compute_shift_efficiency (entry s). R: draw_efficiency_graph,
  /// draw_displacement_graph.
  double eff_with_phase[SWEEP_SIZE];
  /// Axial feed shift of sweep step s, wavelengths.
  /// W: compute_shift_efficiency. R: draw_displacement_graph.
  double sweep_shift[SWEEP_SIZE];
  /// The system's error number of the first write to the current page that
  /// failed, 0 while every write went through. W: begin_plot_file (clears
  /// it), the graph operations and end_plot_file. R: the driver, after each.
  int page_error;
  /// True when each page is drawn as SVG too (the --svg option).
  /// W: the driver. R: begin_plot_file.
  bool svg_pages;
  /// The SVG copy of the current page while svg_pages is true.
  /// W: begin_plot_file (a new page), the graph operations (draw into it).
  /// R: the driver, which writes it beside the EPS page at the end.
  std::unique_ptr<svg_page> svg;
  /// EPS text drawn once and written again on later pages, with the digits
  /// it leaves in force.
  struct kept_text {
    bool drawn = false;
    std::string text;
    int digits = 0;
  };
  /// The frames of the phase graph and of the efficiency graph: the same on
  /// every page. W, R: draw_phase_plot, draw_efficiency_graph.
  kept_text phase_frame;
  kept_text efficiency_frame;
  /// The same frames' SVG text. W, R: the same.
  svg_page::kept_piece svg_phase_frame;
  svg_page::kept_piece svg_efficiency_frame;
  /// The last polar plot and what it was drawn from: every page of a run has
  /// the same plot, so while the patterns (bit for bit) and colour answers
  /// stay those of the last one, its text is written again instead of
  /// drawn. W, R: draw_pattern_plot.
  struct drawn_pattern_plot {
    kept_text plot;
    svg_page::kept_piece svg_plot;  ///< its SVG text
    bool color_plot = false;
    bool special_plot = false;
    double e_power[GRID_SIZE];
    double h_power[GRID_SIZE];
  };
  drawn_pattern_plot last_pattern_plot;
  /// The texts of the x coordinates written on the run's EPS pages.
  /// W, R: the graph operations.
  x_text_table x_texts;
  /// Estimated phase centre, wavelengths toward the dish (negative: inside the
  /// feed). W: estimate_phase_center. R: the driver, for mode P.
  double phase_center;

  // --- Operations. Each says what it reads (R) and writes (W) of the
  // record, and the failures it returns. ---

  // Dialogue (src/run/dialogue.cc).

  /// Writes the banner to `out`. R/W: nothing.
  void print_banner(std::ostream& out);
  /// Writes the introduction and asks the NEC2 question and the two
  /// diameters. W: phase_sign, dish_diameter (above 0), feed_diameter (0 or
  /// more). A diameter that is not a number or out of range is asked again
  /// (or refused, when refusals end the run); input_ended when standard
  /// input ends at a diameter.
  status ask_setup_questions();
  /// Opens `file_name` for reading and returns the open stream, for
  /// read_pattern_file; cannot_open when it does not open (a folder does
  /// not). R/W: nothing.
  result<std::ifstream> check_input_file(const std::string& file_name);

  // Pattern input.

  /// Reads a pattern file, listing every line on standard output (which it
  /// leaves in fixed notation with the point shown). R: phase_sign.
  /// W: raw_angle, raw_power, raw_phase (0..point_count-1), point_count,
  /// files_read (+1). A file it cannot use is bad_input (or
  /// nec_output_as_pattern) with `name` the file and the line; afterwards
  /// 2 <= point_count <= 181 and the angles strictly increase.
  status read_pattern_file(const std::string& file_name);
  /// The same, reading the lines from `file`, opened already (by
  /// check_input_file); `file_name` names it in the messages.
  status read_pattern_file(const std::string& file_name, std::istream& file);
  /// Resamples the raw power onto the 1-degree grid. R: point_count,
  /// raw_angle, raw_power, files_read. W: e_power or h_power (all
  /// 181, none negative). bogus_value at the angle where the power
  /// interpolates to -0.1 or below (or infinity).
  status resample_power();
  /// Resamples the raw phase onto the 1-degree grid. R: point_count,
  /// raw_angle, raw_phase, files_read. W: e_phase or h_phase.
  /// bogus_value where a phase is not finite.
  status resample_phase();

  // Analysis.

  /// Prints the edge tapers and the phase-centre estimates (five lines, and
  /// one more for a plane without an estimate). R: e_power, h_power,
  /// e_phase, h_phase. W: phase_center. Does not fail.
  void estimate_phase_center();
  /// The phase error for an axial `shift` (wavelengths, finite). R: e_phase,
  /// h_phase. W: e_phase_error, h_phase_error (0..100).
  void apply_phase_center_shift(double shift);
  /// The combined pattern. R: e_power, h_power, e_phase_error,
  /// h_phase_error. W: mean_amplitude, inphase_amplitude (0..180).
  void combine_planes();
  /// Fills the efficiency tables for half-angles 20..90 and prints them.
  /// R: mean_amplitude, inphase_amplitude, dish_diameter, feed_diameter.
  /// W: fd_ratio, eff_no_phase, eff_illum, eff_spill, eff_block,
  /// eff_with_phase (0..90). zero_edge or not_finite (with the half-angle)
  /// before any row is printed.
  status compute_efficiency_table();
  /// One sweep step: the efficiency at `half_angle` (above 0, at most 180)
  /// for the shift in force. R: mean_amplitude, inphase_amplitude.
  /// W: eff_with_phase[step], sweep_shift[step] (= `shift`), fd_ratio[0].
  /// zero_edge or not_finite, with the step.
  status compute_shift_efficiency(double half_angle, int step, double shift);

  // EPS page. The graph operations reopen the file for appending
  // and close it again; one that cannot open or write it says nothing but
  // records the failure in page_error. Apart from that none writes the
  // record.

  /// Creates the EPS file (`file_name` is a new, empty file or a device: what
  /// is there is kept, as appending), asks the title and colour questions
  /// and writes the header. R: dish_diameter, feed_diameter. W: color_plot,
  /// special_plot. cannot_create when the file cannot be created.
  status begin_plot_file(const std::string& file_name);
  /// Appends the trailer ("restore", "showpage", "%%EOF"). R: nothing.
  void end_plot_file(const std::string& file_name);
  /// Appends the polar plot. R: e_power, h_power, color_plot, special_plot.
  /// W, R: last_pattern_plot.
  void draw_pattern_plot(const std::string& file_name);
  /// Appends the phase-error graph (0..90 degrees). R: e_phase_error,
  /// h_phase_error, color_plot, special_plot. W, R: phase_frame.
  void draw_phase_plot(const std::string& file_name);
  /// Appends "(specified)" or "(estimated)" and the "Phase Center =" label
  /// for `shift`; `plot_mode` is 'E' or 'P'. R: nothing.
  void draw_phase_center_label(const std::string& file_name, double shift,
                               char plot_mode);
  /// Appends the efficiency-against-f/D graph (mode E). R: fd_ratio and the
  /// five efficiency tables (28..90), color_plot, special_plot. W, R:
  /// efficiency_frame.
  void draw_efficiency_graph(const std::string& file_name);
  /// Appends the efficiency-against-displacement graph (mode P) for the
  /// largest shift `max_shift` (at least 1). R: sweep_shift,
  /// eff_with_phase (0..100), fd_ratio[0], color_plot, special_plot.
  void draw_displacement_graph(const std::string& file_name, int max_shift);
};

#endif  // PARABEFF_RUN_ANALYSIS_RECORD_H_
