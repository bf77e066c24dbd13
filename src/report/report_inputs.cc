/*
 * Turns a pair of pattern streams, NEC-2 output or a sampled far field into feeds whose E and H
 * planes lie on one grid. The constructor for two pattern files does all its work at once and
 * leaves a single feed for next() to hand on. The other two set up a reader, and each next() then
 * passes one frequency through read_next(), make() and take(). make() is const and puts its
 * warnings and failure into its result; take() merges them into the shared members, so it must be
 * called in reading order. Once failed_ is set, next() and read_next() give back nothing but that
 * failure.
 */
#include "report/report_inputs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <sstream>

#include "nec/nec_field.h"
#include "nec/nec_output.h"
#include "nec/pattern_text.h"
#include "pattern/pattern_file.h"
#include "pattern/grid.h"
#include "pattern/resample.h"

namespace {

/// `why` said of the input `name`.
failure of_input(failure why, const std::string& name) {
  why.name = name;
  return why;
}

/// Reads one plane.
result<pattern_reading> read_plane(std::istream& in, const std::string& name) {
  pattern_reading reading = read_pattern(in, 1.0f);
  if (!reading.outcome.ok()) return of_input(reading.outcome.why(), name);
  return reading;
}

/// Puts one plane onto the grid, into `power` and `phase`. A bogus value
/// says what mends it, which depends on where: before the first point,
/// past the last, or between points.
status grid_plane(const pattern_reading& reading, const std::string& name, grid& power,
                  grid& phase) {
  // Power goes first, and the first failure returns at once, so a failed call may leave `power`
  // filled and `phase` untouched.
  for (auto [resample, out] : {std::make_pair(&resample_power, &power),
                               std::make_pair(&resample_phase, &phase)}) {
    const result<resampled> r = resample(reading.points);
    if (!r.ok()) {
      failure why = of_input(r.why(), name);
      const raw_pattern& p = reading.points;
      // With points from 5 to 170 degrees, a failure at 2 asks for a start at 0, one at 175 asks
      // for points out to 180, and one at 90 asks for denser points.
      why.what = why.at < p.angle[0]             ? "start the points at 0 degrees, on the axis"
                 : why.at > p.angle[p.count - 1] ? "add points out to 180 degrees"
                                                 : "add points where the pattern changes quickly";
      return why;
    }
    std::copy(r->values, r->values + GRID_SIZE, *out);
  }
  return status();
}

/// Reads one plane onto the grid with the phase sign `nec` gives.
status load_plane(std::istream& in, const std::string& name, bool nec, grid& power,
                  grid& phase) {
  result<pattern_reading> reading = read_plane(in, name);
  if (!reading.ok()) return reading.outcome();
  // The reversal works on the points as read, so it has to come before they are resampled onto the
  // grid.
  if (nec) reverse_phase_sign(reading.value());
  return grid_plane(*reading, name, power, phase);
}

/// "1296 MHz".
std::string mhz_words(double mhz) {
  char text[40];
  // %.10g drops trailing zeros: 1296.0 gives "1296 MHz" and 1296.5 gives "1296.5 MHz".
  std::snprintf(text, sizeof text, "%.10g MHz", mhz);
  return text;
}

/// `name` without its folders.
std::string base_name(const std::string& name) {
  const std::string::size_type slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Any origin but nec gets the physical-optics words, so callers rule out `unstated` first.
const char* origin_words(phase_origin origin) {
  return origin == phase_origin::nec ? "NEC-2 phases" : "physical-optics phases";
}

}  // namespace

feed_reader::feed_reader(std::istream& e_in, const std::string& e_name, std::istream& h_in,
                         const std::string& h_name, phase_sign_choice choice) {
  report_feed& feed = feed_;
  feed.e_source = e_name;
  feed.h_source = h_name;
  // Files of the same name in different folders, such as a/x.txt and b/x.txt, give the title
  // "x.txt" once.
  feed.title = base_name(e_name) == base_name(h_name)
                   ? base_name(e_name)
                   : base_name(e_name) + " and " + base_name(h_name);
  result<pattern_reading> e_read = read_plane(e_in, e_name);
  if (!e_read.ok()) {
    failed_ = e_read.outcome();
    return;
  }
  result<pattern_reading> h_read = read_plane(h_in, h_name);
  if (!h_read.ok()) {
    failed_ = h_read.outcome();
    return;
  }
  pattern_reading& e = e_read.value();
  pattern_reading& h = h_read.value();
  const phase_origin e_says = stated_phase_origin(e), h_says = stated_phase_origin(h);
  phase_sign_used& sign = sign_;
  // An explicit choice beats what the files state; a file that disagrees earns a warning, not a
  // failure.
  if (choice != phase_sign_choice::from_files) {
    sign.nec = choice == phase_sign_choice::nec;
    sign.reason = "given by --phase-sign";
    const phase_origin given = sign.nec ? phase_origin::nec : phase_origin::physical;
    for (const auto& [says, name] : {std::make_pair(e_says, &e_name), std::make_pair(h_says, &h_name)}) {
      if (says != phase_origin::unstated && says != given) {
        warnings_.push_back(*name + " says it holds " + origin_words(says) + "; read as " +
                            origin_words(given) + ", as --phase-sign says");
      }
    }
  } else if (e_says != phase_origin::unstated && h_says != phase_origin::unstated &&
             e_says != h_says) {
    failure why(failure_code::bad_input);  // both files named in the words
    why.what = e_name + " says it holds " + origin_words(e_says) + ", " + h_name + " says " +
               origin_words(h_says) + ": give the sign with --phase-sign=nec or --phase-sign=physical";
    failed_ = why;
    return;
  } else if (e_says != phase_origin::unstated || h_says != phase_origin::unstated) {
    // At least one file states its sign here, and two different statements were refused above.
    // Equal values therefore mean that both said it, unequal ones that one file is silent.
    const bool both = e_says == h_says;
    sign.nec = (e_says == phase_origin::nec || h_says == phase_origin::nec);
    sign.reason = both ? "as both files say"
                       : "as " + (e_says != phase_origin::unstated ? e_name : h_name) +
                             " says (the other file says nothing)";
  } else {
    // sign.nec keeps its default of false, so the phases stay as they stand.
    sign.reason = "neither file says otherwise";
  }
  // Both planes are reversed together, even when only one file stated the sign, so that their
  // phases stay comparable.
  if (sign.nec) {
    reverse_phase_sign(e);
    reverse_phase_sign(h);
  }
  failed_ = grid_plane(e, e_name, feed.planes.e_power, feed.planes.e_phase);
  if (failed_.ok()) failed_ = grid_plane(h, h_name, feed.planes.h_power, feed.planes.h_phase);
  // The feed becomes available only when both planes reached the grid; otherwise next() returns
  // failed_.
  pending_ = failed_.ok();
}

feed_reader::feed_reader(std::istream& in, const std::string& name, const cut_options& cuts,
                         phase_sign_choice choice)
    : nec_(new nec_reader(in)), nec_name_(name), cuts_(cuts) {
  // Unlike with pattern files, from_files means NEC-2's sign here: only an explicit `physical`
  // leaves the phases unreversed.
  sign_ = {choice != phase_sign_choice::physical,
           choice == phase_sign_choice::from_files ? "NEC-2 output" : "given by --phase-sign"};
}

field_format format_of(std::istream& in, field_format given) {
  if (given != field_format::automatic) return given;
  std::string head(4096, '\0');
  in.read(&head[0], static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  // An input shorter than the buffer sets the end and fail bits, and seekg would fail while the
  // fail bit stands.
  in.clear();
  in.seekg(0);
  if (!in) return field_format::automatic;
  return detect_field_format(head);
}

// A `physical` choice is handed to the field_reader, and sign_.nec stays true either way. Setting
// it from the choice as well would apply the choice twice.
feed_reader::feed_reader(std::istream& in, const std::string& name, field_format format,
                         const cut_options& cuts, phase_sign_choice choice)
    : field_(new field_reader(in, name, format, choice == phase_sign_choice::physical)),
      nec_name_(name),
      cuts_(cuts) {
  // The field is held with NEC-2's sign: its planes are read as NEC-2's.
  sign_ = {true, choice == phase_sign_choice::physical
                     ? "given by --phase-sign: the file's phases reversed"
                     : "the time factor e^(j omega t), as NEC-2's"};
}

result<std::optional<report_feed>> feed_reader::next() {
  if (!failed_.ok()) return failed_;
  if (reads_frequencies()) {
    const result<std::optional<read_frequency>> read = read_next();
    // The end and a failed reading both pass through end_read(), so the warning about repeated
    // frequencies is given in either case.
    if (!read.ok() || !*read) {
      end_read();
      if (!read.ok()) return read.why();
      return std::optional<report_feed>();
    }
    return take(make(**read));
  }
  if (!pending_) return std::optional<report_feed>();
  // Cleared before handing on, so the second call reports the end.
  pending_ = false;
  return std::optional<report_feed>(feed_);
}

result<std::optional<feed_reader::read_frequency>> feed_reader::read_next() {
  if (!failed_.ok()) return failed_;
  if (nec_) {
    result<std::optional<nec_frequency>> read = nec_->next();
    if (!read.ok()) {
      failed_ = of_input(read.why(), nec_name_);
      return failed_;
    }
    if (!*read) return std::optional<read_frequency>();
    // Kept for end_read(), which looks for repeats among all the frequencies read.
    mhz_.push_back((*read)->mhz);
    return std::optional<read_frequency>(read_frequency{std::move(**read), nullptr});
  }
  const result<std::optional<far_field>> read = field_->next();
  if (!read.ok()) {
    failed_ = of_input(read.why(), nec_name_);
    return failed_;
  }
  if (!*read) return std::optional<read_frequency>();
  // The planes at phi = 0, 45 and 90 as NEC-2 would print them, every
  // degree of theta (none beyond the field's last theta).
  const far_field& field = **read;
  nec_frequency rows;
  rows.mhz = field.mhz;
  // Gives 3 x 181 = 543 rows. Angles go to field_at in radians but are stored in degrees, and
  // std::arg gives phases from -180 to 180 degrees.
  for (const double phi : {0.0, 45.0, 90.0}) {
    for (int t = 0; t <= 180; ++t) {
      const field_value v = field_at(field, t * PI / 180, phi * PI / 180);
      nec_row row;
      row.theta = t;
      row.phi = phi;
      row.e_theta = v.e_theta;
      row.e_phi = v.e_phi;
      row.e_theta_phase = std::arg(v.e_theta) * 180 / PI;
      row.e_phi_phase = std::arg(v.e_phi) * 180 / PI;
      // These rows are computed, so there is no input line to point at.
      row.line = 0;
      rows.rows.push_back(row);
    }
  }
  mhz_.push_back(rows.mhz);
  return std::optional<read_frequency>(
      read_frequency{std::move(rows), std::make_shared<const far_field>(field)});
}

void feed_reader::end_read() {
  const std::string repeated = repeated_frequency_warning(mhz_);
  if (!repeated.empty()) warnings_.push_back(repeated);
  // Emptied so that a further next() after the end does not warn of the same frequencies again.
  mhz_.clear();
}

result<std::optional<report_feed>> feed_reader::take(made_feed made) {
  for (std::string& warning : made.warnings) warnings_.push_back(std::move(warning));
  // Thirty frequencies with two excitations each give one warning, that of the first frequency
  // taken.
  if (!made.excitations.empty() && !warned_excitations_) {
    warned_excitations_ = true;
    warnings_.push_back(std::move(made.excitations));
  }
  // Must precede the move below. Storing the failure here makes a feed that could not be made stop
  // the later readings too.
  if (!made.feed.ok()) failed_ = made.feed.why();
  return std::move(made.feed);
}

// Uses only nec_name_, cuts_ and sign_ of the reader, none of which changes after construction, so
// several calls may run at once.
feed_reader::made_feed feed_reader::make(const read_frequency& read) const {
  const nec_frequency& frequency = read.rows;
  std::shared_ptr<const far_field> whole = read.whole;
  const std::string& name = nec_name_;
  made_feed made;
  const result<feed_cuts> taken = take_feed_cuts(frequency, cuts_);
  if (!taken.ok()) {
    made.feed = of_input(taken.why(), name);
    return made;
  }
  const feed_cuts& cut = *taken;
  made.warnings = cut.warnings;
  std::optional<report_feed> next(std::in_place);
  // Refers into `next`, so every field has to be set before `next` is moved into the result at the
  // end.
  report_feed& feed = *next;
  feed.excitations = static_cast<int>(frequency.inputs.size());
  // Without input rows, as for a frequency made from a field, the count is 0 and the impedance
  // keeps its default.
  if (!frequency.inputs.empty()) feed.impedance = frequency.inputs.front().impedance;
  if (frequency.inputs.size() > 1) {
    const nec_input& first = frequency.inputs.front();
    made.excitations = name + ": " + std::to_string(frequency.inputs.size()) +
                       " excitations at " + mhz_words(frequency.mhz) +
                       ": the input impedance is the first one's (tag " +
                       std::to_string(first.tag) + ", segment " +
                       std::to_string(first.segment) + ")";
  }
  feed.plane_45 = cut.plane_45;
  feed.mhz = frequency.mhz;
  feed.title = base_name(name);
  feed.e_source =
      name + " (E-plane, phi = " + std::to_string(static_cast<int>(cut.e_plane.phi)) + ")";
  feed.h_source =
      name + " (H-plane, phi = " + std::to_string(static_cast<int>(cut.h_plane.phi)) + ")";
  // The cuts are written out as pattern text and read back by load_plane, so they pass through the
  // same parsing, sign reversal and resampling steps as pattern files.
  std::istringstream e_text(pattern_text(cut.e_plane, "E-plane", cut.mhz, cut.polarization, name));
  std::istringstream h_text(pattern_text(cut.h_plane, "H-plane", cut.mhz, cut.polarization, name));
  status loaded = load_plane(e_text, feed.e_source, sign_.nec, feed.planes.e_power, feed.planes.e_phase);
  if (loaded.ok()) {
    loaded = load_plane(h_text, feed.h_source, sign_.nec, feed.planes.h_power, feed.planes.h_phase);
  }
  if (!loaded.ok()) {
    made.feed = loaded.why();
    return made;
  }
  // The whole field, in the feed's own frame.
  if (!whole && has_whole_field(frequency)) {
    result<far_field> field = nec_whole_field(frequency, name, cut.polarization, cuts_.looks_along_minus_z);
    if (!field.ok()) {
      made.feed = of_input(field.why(), name);
      return made;
    }
    whole = std::make_shared<const far_field>(std::move(field).value());
  } else if (whole) {
    // Works on a copy, because the field in `read` is const and shared.
    far_field f = *whole;
    if (cuts_.looks_along_minus_z) {
      result<far_field> turned = facing_plus_z(f);
      if (!turned.ok()) {
        made.feed = of_input(turned.why(), name);
        return made;
      }
      f = std::move(turned).value();
    }
    // With polarization 'y' a quarter turn brings the E-plane to phi = 0, where report_feed::whole
    // promises it. It follows the flip to +z, so it acts on the field already facing forward.
    if (cut.polarization == 'y') f = turned_about_axis(std::move(f), 90);
    whole = std::make_shared<const far_field>(std::move(f));
  }
  feed.whole = std::move(whole);
  made.feed = std::move(next);
  return made;
}
