// A feed's whole field read from tabulated cuts and plain tables: written
// here from an analytic field in every form the readers take and read back,
// the frequencies told apart, the kind of file found, and every malformed
// grid refused with its line.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <string>

#include "field/far_field.h"
#include "field/field_files.h"

namespace {

using complex = std::complex<double>;
const double PI = std::acos(-1.0);
// Multiply by it to get radians, divide by it to get degrees back, as table_file does with the
// phases.
const double RAD = PI / 180;

/// A field with phase and with terms in 3 phi, smooth everywhere (one
/// vector at the axis: E_theta and E_phi alike there).
void analytic(double t, double p, double scale, complex& et, complex& ep) {
  const double c = std::cos(t), s = std::sin(t);
  // The factor s * s makes the 3 phi term and the extra phase of E_phi vanish at theta 0. There
  // the components are 4.3 cos p and -4.3 sin p at one common phase, which is a single vector
  // along x whatever phi the axis is approached from.
  et = scale * (0.3 + (1 + c) * (1 + c)) * (std::cos(p) + 0.4 * s * s * std::cos(3 * p)) *
       std::polar(1.0, 1.3 * c);
  ep = -scale * (0.3 + (1 + c) * (1 + c)) * std::sin(p) * std::polar(1.0, 1.3 * c - 0.2 * s * s);
}

std::string number(double v) {
  char text[40];
  // Eleven significant digits keep the rounding far below the tolerances of the tests. The longest
  // text, such as -1.2345678901e+308, has 18 characters and fits easily.
  std::snprintf(text, sizeof text, "%.10e", v);
  return text;
}

/// Polar cuts from -180 to 180 at phi 0..175, the components of `icomp`.
std::string cut_file(int icomp, double scale, const std::string& heading) {
  std::string out;
  // 36 cuts are enough for the whole circle, because the negative half of each one supplies phi +
  // 180: the cut at phi 175 also gives phi 355.
  for (int k = 0; k < 36; ++k) {
    const double phi = 5.0 * k;
    out += heading + ", cut at phi " + std::to_string(k * 5) + "\n";
    // First angle, step, number of points, phi, kind of components, then 1 for a polar cut and 2
    // for two complex components a point.
    out += "-180 1 361 " + std::to_string(phi) + " " + std::to_string(icomp) + " 1 2\n";
    for (int i = -180; i <= 180; ++i) {
      // A negative theta is the direction (|theta|, phi + 180) with the
      // unit vectors of the cut's own phi continued through the axis.
      const double t = std::fabs(i) * RAD, p = (i < 0 ? phi + 180 : phi) * RAD;
      complex et, ep;
      analytic(t, p, scale, et, ep);
      // Take theta -1 at phi 0: the field is evaluated at phi 180, where cos p = -1 makes E_theta
      // about -4.3. Turning the sign gives about 4.3 again, as at theta 1, so the cut runs through
      // the axis without a jump.
      if (i < 0) {
        et = -et;
        ep = -ep;
      }
      complex a = et, b = ep;
      if (icomp == 2) {
        // Circular components. Dividing by the root of 2 keeps the power: |a|^2 + |b|^2 =
        // |E_theta|^2 + |E_phi|^2.
        a = (et + complex(0, 1) * ep) / std::sqrt(2.0);
        b = (et - complex(0, 1) * ep) / std::sqrt(2.0);
      } else if (icomp == 3) {
        // Uses the cut's phi and not p, since the components have already been turned to the unit
        // vectors of that phi; with p both signs would flip a second time on the negative half. A
        // field of cos phi, -sin phi gives a = 1 and b = 0.
        a = et * std::cos(phi * RAD) - ep * std::sin(phi * RAD);
        b = et * std::sin(phi * RAD) + ep * std::cos(phi * RAD);
      }
      out += number(a.real()) + " " + number(a.imag()) + " " + number(b.real()) + " " +
             number(b.imag()) + "\n";
    }
  }
  return out;
}

/// A table of theta 0..180 by 2, phi 0..355 by 5, in dB and degrees.
std::string table_file(bool co_cross, const std::string& frequency_line) {
  std::string out = "# a feed, written by a test\n" + frequency_line;
  out += co_cross ? "# theta phi co_db co_phase cross_db cross_phase\n"
                  : "# theta phi etheta_db etheta_phase ephi_db ephi_phase\n";
  for (int i = 0; i <= 90; ++i) {
    for (int k = 0; k < 72; ++k) {
      const double t = 2 * i * RAD, p = 5 * k * RAD;
      complex a, b;
      analytic(t, p, 1, a, b);
      if (co_cross) {
        // The same co- and cross-polar split as kind 3 of cut_file: at phi 0 the co-polar part is
        // E_theta, at phi 90 it is -E_phi.
        const complex co = a * std::cos(p) - b * std::sin(p), cx = a * std::sin(p) + b * std::cos(p);
        a = co;
        b = cx;
      }
      // The least magnitude of 1e-15 writes a zero as -300 dB instead of minus infinity. This
      // happens at phi 0, where E_phi is exactly zero.
      out += std::to_string(2 * i) + " " + std::to_string(5 * k) + " " +
             number(20 * std::log10(std::max(std::abs(a), 1e-15))) + " " +
             number(std::arg(a) / RAD) + " " +
             number(20 * std::log10(std::max(std::abs(b), 1e-15))) + " " +
             number(std::arg(b) / RAD) + "\n";
    }
  }
  return out;
}

void expect_analytic(const far_field& f, double scale, double tolerance) {
  // None of these directions lies on a grid point of the files, so the interpolation is tested
  // too. 0.02 and 3.135 radians are about 1.1 and 179.6 degrees, right beside the two ends of the
  // theta range.
  for (const auto& [t, p] : {std::pair<double, double>{0.1, 0.2}, {0.7, 1.9}, {1.3, 3.5},
                             {2.2, 5.9}, {3.0, 0.05}, {0.02, 4.0}, {3.135, 2.5}}) {
    complex et, ep;
    analytic(t, p, scale, et, ep);
    const field_value v = field_at(f, t, p);
    EXPECT_LT(std::abs(v.e_theta - et), tolerance * scale) << t << " " << p;
    EXPECT_LT(std::abs(v.e_phi - ep), tolerance * scale) << t << " " << p;
  }
}

TEST(FieldFiles, CutsOfEveryKindOfComponentReadBackAsTheFieldTheyWereWrittenFrom) {
  for (const int icomp : {1, 2, 3}) {
    SCOPED_TRACE(icomp);
    // Two frequencies in one stream, each starting again at phi 0. The second field is twice the
    // first, so mixing the two or returning the first again would show.
    std::istringstream in(cut_file(icomp, 1, "Field data in cuts, 12 GHz") +
                          cut_file(icomp, 2, "Field data in cuts, 12.5 GHz"));
    EXPECT_EQ(detect_field_format(in.str().substr(0, 4096)), field_format::cut);
    field_reader reader(in, "feed.cut", field_format::cut, false);
    const auto first = reader.next();
    // Two layers: the result says whether reading failed, the optional inside it whether there was
    // another field.
    ASSERT_TRUE(first.ok()) << first.why().what << " line " << first.why().line;
    ASSERT_TRUE(first->has_value());
    // The 361 points of a cut fold into 181 thetas from 0 to 180, and the 36 cuts into 72 values
    // of phi.
    EXPECT_EQ(first->value().thetas, 181);
    EXPECT_EQ(first->value().phis, 72);
    EXPECT_DOUBLE_EQ(first->value().mhz, 12000);
    expect_analytic(first->value(), 1, 2e-3);
    const auto second = reader.next();
    ASSERT_TRUE(second.ok() && second->has_value());
    EXPECT_DOUBLE_EQ(second->value().mhz, 12500);
    expect_analytic(second->value(), 2, 2e-3);
    // The end of the file is no failure: the result is ok and its optional is empty.
    const auto end = reader.next();
    ASSERT_TRUE(end.ok());
    EXPECT_FALSE(end->has_value());
  }
}

TEST(FieldFiles, TablesOfBothKindsReadBackAndTheirFrequenciesAreKept) {
  for (const bool co_cross : {false, true}) {
    SCOPED_TRACE(co_cross);
    std::istringstream in(table_file(co_cross, "# frequency 1296 MHz\n") +
                          table_file(co_cross, "# Frequency: 2.32 GHz\n"));
    EXPECT_EQ(detect_field_format(in.str().substr(0, 4096)), field_format::table);
    field_reader reader(in, "feed.txt", field_format::table, false);
    for (const double mhz : {1296.0, 2320.0}) {
      const auto f = reader.next();
      ASSERT_TRUE(f.ok()) << f.why().what << " line " << f.why().line;
      ASSERT_TRUE(f->has_value());
      EXPECT_DOUBLE_EQ(f->value().mhz, mhz);
      EXPECT_EQ(f->value().thetas, 91);
      // The tolerance is wider than the 2e-3 of the cuts; the thetas here are 2 degrees apart, not
      // 1.
      expect_analytic(f->value(), 1, 5e-3);
    }
    EXPECT_FALSE(reader.next()->has_value());
  }
  // The other sign of phase: the conjugate field.
  std::istringstream in(table_file(false, ""));
  // The last argument makes the reader take the phases with the opposite sign. At the point tested
  // E_theta has an imaginary part of about -0.53, so a reader that ignored the argument would be
  // off by about 1.06.
  field_reader reader(in, "feed.txt", field_format::table, true);
  const far_field f = reader.next()->value();
  complex et, ep;
  analytic(0.7, 1.9, 1, et, ep);
  EXPECT_LT(std::abs(field_at(f, 0.7, 1.9).e_theta - std::conj(et)), 5e-3);
}

TEST(FieldFiles, TheKindOfAFileIsFoundFromItsContent) {
  // The samples differ in their rows: six numbers make a table, a text line followed by seven
  // numbers a cut. Two columns fit neither, and automatic is then the answer for a kind that was
  // not found.
  EXPECT_EQ(detect_field_format(" ***** NUMERICAL ELECTROMAGNETICS CODE *****\n"), field_format::nec);
  EXPECT_EQ(detect_field_format("# c\n0 0 0 0 -3 10\n"), field_format::table);
  EXPECT_EQ(detect_field_format("a cut\n0 1 181 0 3 1 2\n1 0 0 0\n"), field_format::cut);
  EXPECT_EQ(detect_field_format("theta, gain\n0, 0\n"), field_format::automatic);
}

/// A small table: theta 0..90 by 30, phi 0..270 by 90, each row "theta phi
/// 0 0 -20 0", with the rows `drop` (as "theta phi") left out and the rows
/// of `extra` added.
std::string small_table(const std::string& drop = "", const std::string& extra = "",
                        int theta_first = 0, int theta_step = 30, int phis = 4, int theta_last = 90) {
  std::string out = "# theta phi a_db a_phase b_db b_phase\n";
  for (int t = theta_first; t <= theta_last; t += theta_step) {
    for (int k = 0; k < phis; ++k) {
      const std::string key = std::to_string(t) + " " + std::to_string(90 * k);
      // Compared as text, so drop has to be spelt just as the key is: "60 180", with one space and
      // no decimals.
      if (key == drop) continue;
      out += key + " 0 0 -20 0\n";
    }
  }
  return out + extra;
}

TEST(FieldFiles, MalformedGridsAreRefusedWithTheLineAndWhatIsWrong) {
  const std::string one_cut = "cut\n0 30 4 0 1 1 2\n1 0 0 0\n1 0 0 0\n1 0 0 0\n1 0 0 0\n";
  struct case_ {
    const char* what;
    field_format format;
    std::string text;
    const char* says;
    int line;
  } cases[] = {
      {"a hole", field_format::table, small_table("60 180"), "hole: no field at theta 60, phi 180", 11},
      {"half the circle", field_format::table, small_table("", "", 0, 30, 2),
       "go round the whole circle", 2},
      {"thetas from 30", field_format::table, small_table("", "", 30, 20), "must start at 0", 2},
      {"uneven thetas", field_format::table, small_table("", "100 0 0 0 0 0\n"), "breaks the even steps", 18},
      {"a row of five", field_format::table, small_table("", "10 0 0 0 0\n"), "six numbers", 18},
      {"short of 90", field_format::table, small_table("", "", 0, 20, 4, 60), "at least 90 degrees", 0},
      {"too few thetas", field_format::table, small_table("", "", 0, 60, 4, 60), "at least 4", 0},
      {"cuts of different lengths", field_format::cut,
       one_cut + "cut\n0 30 3 90 1 1 2\n1 0 0 0\n1 0 0 0\n1 0 0 0\n", "needs the thetas of its first", 8},
      {"a conical cut", field_format::cut, "cut\n0 30 4 0 1 2 2\n", "only polar cuts", 2},
      {"components of another kind", field_format::cut, "cut\n0 30 4 0 7 1 2\n", "ICOMP 7", 2},
      {"a cut that ends early", field_format::cut, "cut\n0 30 4 0 1 1 2\n1 0 0 0\n", "ends after 1", 3},
      {"a point of three numbers", field_format::cut, "cut\n0 30 4 0 1 1 2\n1 0 0\n", "needs 4 numbers", 3},
      // The count of a cut's points bounds what is read: a whole number, 2 to 3602.
      {"one point", field_format::cut, "cut\n0 30 1 0 1 1 2\n1 0 0 0\n", "from 2 to 3602 points", 2},
      {"a point and a half", field_format::cut, "cut\n0 30 2.5 0 1 1 2\n1 0 0 0\n",
       "from 2 to 3602 points", 2},
      {"too many points", field_format::cut, "cut\n0 0.05 3603 0 1 1 2\n1 0 0 0\n",
       "from 2 to 3602 points", 2},
      {"no rows", field_format::table, "# only a comment\n", "no rows", 0},
  };
  for (const case_& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.text);
    field_reader reader(in, "feed.dat", c.format, false);
    const auto f = reader.next();
    ASSERT_FALSE(f.ok());
    EXPECT_EQ(f.why().code, failure_code::bad_input);
    EXPECT_EQ(f.why().name, "feed.dat");
    EXPECT_NE(f.why().what.find(c.says), std::string::npos) << f.why().what;
    if (c.line) {
      EXPECT_EQ(f.why().line, c.line) << f.why().what;
    }
    // And again on every later call.
    EXPECT_FALSE(reader.next().ok());
  }
}

TEST(FieldFiles, AFeedLookingAlongMinusZOrPolarizedAlongYIsTurnedIntoTheFeedsOwnFrame) {
  std::vector<field_sample> samples;
  for (int i = 0; i <= 180; i += 2) {
    for (int k = 0; k < 72; ++k) {
      field_sample s;
      s.theta = i;
      s.phi = 5 * k;
      analytic(i * RAD, s.phi * RAD, 1, s.e_theta, s.e_phi);
      samples.push_back(s);
    }
  }
  const far_field f = field_from_samples(samples, "f").value();
  // Turned over: what lay at (180 - theta, -phi) lies at (theta, phi).
  const far_field over = facing_plus_z(f).value();
  const field_value a = field_at(over, 0.4, 1.0), b = field_at(f, PI - 0.4, -1.0);
  // Just the magnitudes are compared, as the turn may change the sign of both components. The
  // product in the next check stays the same if both change sign, but not if one does.
  EXPECT_LT(std::abs(std::abs(a.e_theta) - std::abs(b.e_theta)), 1e-9);
  EXPECT_LT(std::abs(a.e_theta * std::conj(a.e_phi) - b.e_theta * std::conj(b.e_phi)), 1e-9);
  // Turned about the axis: what lay at phi + 90 lies at phi.
  const far_field turned = turned_about_axis(f, 90);
  // 90 degrees are 18 whole steps of phi, so grid points land on grid points and the components
  // must agree to rounding, signs included.
  const field_value c = field_at(turned, 0.9, 0.3), d = field_at(f, 0.9, 0.3 + PI / 2);
  EXPECT_LT(std::abs(c.e_theta - d.e_theta) + std::abs(c.e_phi - d.e_phi), 1e-12);
  // A grid that stops short of 180 cannot be turned over.
  samples.erase(std::remove_if(samples.begin(), samples.end(),
                               [](const field_sample& s) { return s.theta > 120; }),
                samples.end());
  // The grid now ends at 120 degrees. It still makes a valid field, but turning it over would need
  // the values at 180 for the new theta 0.
  EXPECT_FALSE(facing_plus_z(field_from_samples(samples, "f").value()).ok());
}

TEST(FieldFiles, ThePowerOverTheSphereIsThatOfTheClosedForm) {
  // E_theta = cos(phi) (1 + cos theta), E_phi = -sin(phi) (1 + cos theta):
  // |E|^2 = (1 + cos theta)^2 at every phi.
  std::vector<field_sample> samples;
  for (int i = 0; i <= 180; i += 5) {
    for (int k = 0; k < 24; ++k) {
      field_sample s;
      s.theta = i;
      s.phi = 15 * k;
      const double c = std::cos(i * RAD), p = s.phi * RAD;
      s.e_theta = std::cos(p) * (1 + c);
      s.e_phi = -std::sin(p) * (1 + c);
      samples.push_back(s);
    }
  }
  const far_field f = field_from_samples(samples, "f").value();
  // int_0^pi (1 + cos)^2 sin = 8/3; times 2 pi.
  EXPECT_NEAR(sphere_power(f), 2 * PI * 8.0 / 3, 1e-5);  // a cubic on steps of 5 degrees
}

TEST(FieldFiles, TheFrequencyOfAHeadingIsFoundInItsUnits) {
  // The answer is in MHz whatever the unit: 12 GHz is multiplied by 1000, 1.3e9 Hz divided by a
  // million. The space before the unit may be missing.
  EXPECT_DOUBLE_EQ(frequency_named("Field data in cuts, 12 GHz"), 12000);
  EXPECT_DOUBLE_EQ(frequency_named("f = 1296 MHz"), 1296);
  EXPECT_DOUBLE_EQ(frequency_named("1.3e9 Hz"), 1300);
  EXPECT_DOUBLE_EQ(frequency_named("FREQUENCY: 10.368GHz"), 10368);
  // 0 means that no frequency was found. A number counts only with a unit after it, and the unit
  // must end there, so the x in MHzx rules out 2.1.
  EXPECT_EQ(frequency_named("cut 2 at 90 deg"), 0);
  EXPECT_EQ(frequency_named("version 2.1 MHzx"), 0);
}

}  // namespace
