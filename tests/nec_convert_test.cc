// parabeff-nec on the output of the real NEC-2 engine (nec2c), run at test
// time on the decks of examples/nec, and parabeff on what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nec_fragments.h"
#include "test_support.h"

namespace {

const double PI = std::acos(-1.0);

#define REQUIRE_NEC2C() REQUIRE_TOOL(have_command("nec2c"), "nec2c")

/// Runs nec2c on `deck` (a file of examples/nec, or a text) in `dir`; returns
/// the name of the output file.
std::string run_nec2c(const temp_dir& dir, const std::string& name, const std::string& deck) {
  dir.write(name + ".nec", deck);
  const std::string command = "cd '" + dir.path("") + "' && nec2c -i " + name + ".nec -o " +
                              name + ".out > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return name + ".out";
}

std::string example_deck(const std::string& name) {
  return read_file(std::string(PARABEFF_EXAMPLES) + "/nec/" + name + ".nec");
}

run_result convert(const temp_dir& dir, const std::string& args) {
  return run_shell(dir, "exec " + std::string("'") + PARABEFF_NEC_BINARY + "' " + args, "");
}

/// The data lines (angle, dB, phase) of a pattern file.
struct pattern {
  std::vector<double> angle, db, phase;
};
pattern read_pattern(const std::string& path) {
  pattern p;
  for (const std::string& line : split_lines(read_file(path))) {
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    std::istringstream in(line);
    double a, d, f;
    in >> a >> d >> f;
    p.angle.push_back(a);
    p.db.push_back(d);
    p.phase.push_back(f);
  }
  return p;
}

/// E(THETA) and E(PHI) of every row of a nec2c output, read here on their
/// own: [phi][theta] -> the two fields.
using fields = std::map<int, std::map<int, std::pair<std::complex<double>, std::complex<double>>>>;
fields read_fields(const std::string& path) {
  fields f;
  bool in_table = false;
  for (const std::string& line : split_lines(read_file(path))) {
    if (line.find("RADIATION PATTERNS") != std::string::npos) in_table = true;
    if (!in_table) continue;
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    if (w.size() != 11 && w.size() != 12) continue;
    const size_t k = w.size() - 4;
    char* end = nullptr;
    const double theta = std::strtod(w[0].c_str(), &end);
    if (*end != '\0') continue;
    const double phi = std::strtod(w[1].c_str(), nullptr);
    const auto polar = [&](size_t i) {
      return std::polar(std::stod(w[i]), std::stod(w[i + 1]) * PI / 180);
    };
    f[static_cast<int>(std::lround(phi))][static_cast<int>(std::lround(theta))] = {polar(k),
                                                                                  polar(k + 2)};
  }
  return f;
}

/// Simpson's rule over whole degrees 0..n (n even) of f(i), in radians.
template <typename F>
double simpson(int n, F f) {
  double sum = f(0) + f(n);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * f(i);
  return sum * (PI / 180) / 3;
}

/// The efficiency with phase error of an unblocked dish of half-angle t0
/// (degrees, even), with the feed at the origin of the model: the aperture
/// integral of the in-phase amplitude of both planes over the power of both.
/// E-plane: E(THETA) at phi 0; H-plane: -E(PHI) at phi 90 (x polarization).
double efficiency_from_fields(const fields& f, int t0) {
  const auto& e = f.at(0);
  const auto& h = f.at(90);
  const std::complex<double> reference = e.at(0).first;
  const auto power = [&](int i) {
    return (std::norm(e.at(i).first) + std::norm(h.at(i).second)) / 2;
  };
  const auto inphase = [&](int i) {
    const std::complex<double> ee = e.at(i).first, hh = -h.at(i).second;
    const double r = (std::norm(ee) * std::cos(std::arg(ee / reference)) +
                      std::norm(hh) * std::cos(std::arg(hh / reference))) / 2;
    return r >= 0 ? std::sqrt(r) : -std::sqrt(-r);
  };
  const double total = simpson(180, [&](int i) { return power(i) * std::sin(i * PI / 180); });
  const double aperture =
      simpson(t0, [&](int i) { return inphase(i) * std::tan(i * PI / 360); });
  const double cot = 1 / std::tan(t0 * PI / 360);
  return 2 * cot * cot * aperture * aperture / total;
}

/// The Phase column (percent) of the row of half-angle `k` of parabeff's table.
double phase_column(const std::string& out, int k) {
  for (const std::string& line : split_lines(out)) {
    std::istringstream in(line);
    int half;
    if (!(in >> half) || half != k || line.find('%') == std::string::npos) continue;
    const std::string::size_type last = line.rfind('%', line.size() - 2);
    return std::stod(line.substr(last + 1));
  }
  return -1;
}

class NecModel : public ::testing::TestWithParam<const char*> {};

TEST_P(NecModel, ConvertsToPatternsThatParabeffReadsRight) {
  REQUIRE_NEC2C();
  temp_dir dir;
  const std::string name = GetParam();
  const std::string out = run_nec2c(dir, name, example_deck(name));
  const run_result r = convert(dir, out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // both planes agree on the axis
  const pattern e = read_pattern(dir.path(name + "_e.txt"));
  const pattern h = read_pattern(dir.path(name + "_h.txt"));
  ASSERT_EQ(e.angle.size(), 181u);
  ASSERT_EQ(h.angle.size(), 181u);
  EXPECT_EQ(e.db[0], 0);
  EXPECT_EQ(h.db[0], 0);
  EXPECT_NEAR(e.phase[0], h.phase[0], 0.02);
  // A dipole along x: its E-plane falls toward its null at 90 degrees much
  // faster than its H-plane.
  EXPECT_GT(e.db[80], h.db[80] + 10);
  EXPECT_NE(r.out.find("next: parabeff " + name + "_e.txt " + name + "_h.txt"),
            std::string::npos)
      << r.out;
  // Where each plane is said to fall 10 dB: where its pattern file first
  // reaches 10 dB down, between its points.
  for (const auto& [plane, cut] :
       {std::make_pair("  E-plane (", &e), std::make_pair("  H-plane (", &h)}) {
    SCOPED_TRACE(plane);
    const std::string line = line_starting(r.out, plane);
    const size_t i = static_cast<size_t>(
        std::find_if(cut->db.begin(), cut->db.end(), [](double d) { return d >= 10; }) -
        cut->db.begin());
    if (i == cut->db.size()) {
      EXPECT_NE(line.find("never 10 dB down"), std::string::npos) << line;
      continue;
    }
    ASSERT_GT(i, 0u);
    const double expected = cut->angle[i - 1] + (10 - cut->db[i - 1]) *
                                                    (cut->angle[i] - cut->angle[i - 1]) /
                                                    (cut->db[i] - cut->db[i - 1]);
    const size_t at = line.find("-10 dB at ");
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_NEAR(std::atof(line.c_str() + at + 10), expected, 0.1) << line;
  }

  const run_result p = run_program(dir, {name + "_e.txt", name + "_h.txt", "page.eps"},
                                   "N\n20\n0\nE\nt\nN\n0\nQ\n");
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NEAR(phase_column(p.out, 60), 100 * efficiency_from_fields(read_fields(dir.path(out)), 60),
              0.5);
}

INSTANTIATE_TEST_SUITE_P(Examples, NecModel, ::testing::Values("dipole_rod", "dipole_disc"));

TEST(NecModels, SeveralFrequenciesGiveAPairOfFilesEach) {
  REQUIRE_NEC2C();
  temp_dir dir;
  const std::string out =
      run_nec2c(dir, "two", example_deck("dipole_rod_two_frequencies"));
  const run_result r = convert(dir, out);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"two_1270MHz_e.txt", "two_1270MHz_h.txt", "two_1296MHz_e.txt",
                           "two_1296MHz_h.txt"}) {
    EXPECT_EQ(read_pattern(dir.path(file)).angle.size(), 181u) << file;
  }
  EXPECT_NE(read_file(dir.path("two_1270MHz_e.txt")).find("# frequency 1270 MHz"),
            std::string::npos);
  // The same model at 1296 MHz alone gives the same pattern.
  const std::string single = run_nec2c(dir, "one", example_deck("dipole_rod"));
  ASSERT_EQ(convert(dir, single).status, 0);
  EXPECT_EQ(read_pattern(dir.path("two_1296MHz_h.txt")).db, read_pattern(dir.path("one_h.txt")).db);
}

// A lone dipole along x: its E-plane falls to nothing at 90 degrees, its
// H-plane is the same in every direction and never falls 10 dB.
TEST(NecModels, ACutThatNeverFallsTenDbSaysSo) {
  REQUIRE_NEC2C();
  temp_dir dir;
  std::string deck = example_deck("dipole_rod");
  deck.erase(deck.find("GW 2"), deck.find('\n', deck.find("GW 2")) - deck.find("GW 2") + 1);
  const run_result r = convert(dir, run_nec2c(dir, "lone", deck));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("H-plane (phi = 90, -E(PHI)): never 10 dB down over the whole cut"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("E-plane (phi = 0, E(THETA)): -10 dB at "), std::string::npos) << r.out;
}

// A NEC file whose name holds line ends: the comment line naming it stays
// one line, and the pattern files hold the cut's points only.
TEST(NecModels, ANameWithLineEndsStaysInItsCommentLine) {
  REQUIRE_NEC2C();
  temp_dir dir;
  const std::string out = run_nec2c(dir, "m", example_deck("dipole_rod"));
  const std::string hostile = "m\n0 0 0\nx.out";
  std::filesystem::rename(dir.path(out), dir.path(hostile));
  const run_result r = convert(dir, "--output=p '" + hostile + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = read_file(dir.path("p_e.txt"));
  EXPECT_NE(text.find("# from m?0 0 0?x.out\n"), std::string::npos) << text.substr(0, 200);
  EXPECT_EQ(read_pattern(dir.path("p_e.txt")).angle.size(), 181u);
  EXPECT_EQ(read_pattern(dir.path("p_e.txt")).angle.front(), 0);
}

// Steps finer than the five digits NEC-2 prints: three blocks print the
// same frequency, each gets its own pair of files and the report its own
// page, with a warning.
TEST(NecModels, FrequenciesPrintedAlikeAreKeptApart) {
  REQUIRE_NEC2C();
  temp_dir dir;
  std::string deck = example_deck("dipole_rod");
  deck.replace(deck.find("FR 0 1 0 0 1296 0"), 17, "FR 0 3 0 0 1296 0.01");
  const std::string out = run_nec2c(dir, "fine", deck);
  const run_result r = convert(dir, out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("3 FREQUENCY blocks print 1296 MHz"), std::string::npos) << r.err;
  for (const char* name : {"fine_1296MHz_e.txt", "fine_1296MHz_2_e.txt", "fine_1296MHz_3_h.txt"}) {
    EXPECT_EQ(read_pattern(dir.path(name)).angle.size(), 181u) << name;
  }
  const run_result report = run_shell(dir, std::string("exec '") + PARABEFF_REPORT_BINARY +
                                               "' --dish=10 --eps=p.eps --nec=" + out, "");
  ASSERT_EQ(report.status, 0) << report.err;
  for (const char* name : {"p_1296MHz.eps", "p_1296MHz_2.eps", "p_1296MHz_3.eps"}) {
    EXPECT_TRUE(file_exists(dir.path(name))) << name;
  }
}

TEST(NecModels, AFeedModelledLookingAlongMinusZ) {
  REQUIRE_NEC2C();
  temp_dir dir;
  std::string deck = example_deck("dipole_rod");
  // Mirror the model in the plane z = 0: the rod goes in front of the
  // dipole's other side, and the feed looks along -z.
  const std::string rod = "-0.0463";
  for (auto at = deck.find(rod); at != std::string::npos; at = deck.find(rod, at + 1)) {
    deck.replace(at, rod.size(), " 0.0463");
  }
  const run_result plus = convert(dir, run_nec2c(dir, "plus", example_deck("dipole_rod")));
  const run_result minus = convert(dir, "--axis=-z " + run_nec2c(dir, "minus", deck));
  ASSERT_EQ(plus.status, 0) << plus.err;
  ASSERT_EQ(minus.status, 0) << minus.err;
  EXPECT_EQ(minus.err, "");
  for (const char* plane : {"_e.txt", "_h.txt"}) {
    const pattern a = read_pattern(dir.path(std::string("plus") + plane));
    const pattern b = read_pattern(dir.path(std::string("minus") + plane));
    ASSERT_EQ(a.angle.size(), b.angle.size());
    const double offset = b.phase[0] - a.phase[0];
    for (size_t i = 0; i < a.angle.size(); ++i) {
      EXPECT_NEAR(a.db[i], b.db[i], 0.01) << plane << i;
      if (a.db[i] < 40) {
        EXPECT_NEAR(b.phase[i] - a.phase[i], offset, 0.05) << plane << i;
      }
    }
  }
}

// The frequencies are written one at a time, but the files come in only
// when every frequency has read: a row that does not read at the third, or
// a name that is the input's own, leaves the old files, no new one and no
// temporary.
TEST(NecModels, ABadFrequencyOrANameOfTheInputChangesNoFile) {
  temp_dir dir;
  dir.write("feed_1290MHz_e.txt", "old E\n");
  std::string text = nec_fragments::NEC_TOP + nec_fragments::feed_tables(1290) +
                     nec_fragments::feed_tables(1294) + nec_fragments::frequency_block(1298) +
                     nec_fragments::HEADING + nec_fragments::row(0, 0, 1, 0, 0, 0) +
                     "   10.00      0.00      5.20  -999.99     5.20      0.0000     "
                     "-0.00 LINEAR  9.00x1E-01   -118.45  0.0000E+00      0.00\n";
  dir.write("feed.out", text);
  const std::vector<std::string> before = names_in(dir.path(""));
  const run_result r = convert(dir, "feed.out");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("all numbers"), std::string::npos) << r.err;
  EXPECT_EQ(names_in(dir.path("")), before);
  EXPECT_EQ(read_file(dir.path("feed_1290MHz_e.txt")), "old E\n");
  // A pattern file that would take the NEC-2 output's own name, at the only
  // frequency or at a later one, is refused before anything is written,
  // also when a frequency after it does not read.
  const std::string one = nec_fragments::NEC_TOP + nec_fragments::feed_tables(1290);
  for (const auto& [input, text] :
       {std::make_pair("loop_e.txt", one),
        std::make_pair("loop_1294MHz_h.txt", one + nec_fragments::feed_tables(1294)),
        std::make_pair("loop_1294MHz_e.txt", text)}) {
    SCOPED_TRACE(input);
    dir.write(input, text);
    const std::vector<std::string> kept = names_in(dir.path(""));
    const run_result same = convert(dir, std::string("--output=loop ") + input);
    EXPECT_EQ(same.status, 2) << same.err;
    EXPECT_NE(same.err.find("is the NEC-2 output file it is made from"), std::string::npos)
        << same.err;
    EXPECT_EQ(read_file(dir.path(input)), text);
    EXPECT_EQ(names_in(dir.path("")), kept);
  }
}

TEST(NecModels, BadInputChangesNoFile) {
  temp_dir dir;
  dir.write("feed_e.txt", "old E\n");
  dir.write("not.out", "# E-plane\n0 0 0\n90 10 0\n");
  struct bad {
    const char* args;
    int status;
    const char* message;
  };
  const bad cases[] = {
      {"not.out", 1, "not.out: this is not NEC-2 output"},
      {"missing.out", 1, "missing.out: cannot be opened"},
      {"--output=feed not.out", 1, "not NEC-2 output"},
      {"--polarization=z not.out", 2, "--polarization takes x or y"},
      {"--floor not.out", 2, "--floor takes a number"},
      {"--frequency=1 not.out", 2, "unknown option '--frequency=1'"},
      {"", 2, "no NEC-2 output file given"},
      {"--axis", 2, "option '--axis' needs a value"},
  };
  for (const bad& c : cases) {
    const run_result r = convert(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    // The program's own words alone: the option reader prints nothing.
    if (c.status == 2) {
      EXPECT_EQ(r.err.rfind("parabeff-nec: ", 0), 0u) << c.args << ": " << r.err;
    }
  }
  EXPECT_EQ(read_file(dir.path("feed_e.txt")), "old E\n");
  EXPECT_FALSE(file_exists(dir.path("feed_h.txt")));
  EXPECT_FALSE(file_exists(dir.path("not_e.txt")));
  const run_result help = convert(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: parabeff-nec"), std::string::npos);
  EXPECT_EQ(convert(dir, "--version").out, "parabeff-nec 1.1\n");
}

}  // namespace
