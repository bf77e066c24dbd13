// parabeff-tune: a deck's SY names and expressions expanded into plain
// numbers, refused with their lines; the tuner on a nec2c model (its best
// at least the deck's own, by a report run here), infeasible candidates
// counted as such with their reasons, a log taken up again without a run
// twice; a brute-force scan's best found; the searches at once keeping one
// log; a batch of tasks run by GNU parallel and collected.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tune/sy_deck.h"
#include "tune/task_batch.h"

namespace {

TEST(SyDeck, NamesAndExpressionsBecomePlainNumbers) {
  const std::string deck =
      "CM a test deck\nCE\nSY LAMBDA=0.2313, S=0.25*LAMBDA\nSY H=sqrt(4)*S/2, N=2*10+1\n"
      "GW 1 N -H 0 0 H 0 0 0.002\nGW 2 11 -0.05 0 -S 0.05 0 -S 0.001\nGE 0\nFR 0 1 0 0 1296 0\nEN\n";
  const result<std::string> plain = expand_deck(deck, {}, "d.nec");
  ASSERT_TRUE(plain.ok()) << plain.why().what;
  EXPECT_NE(plain->find("CM a test deck\n"), std::string::npos);
  EXPECT_EQ(plain->find("SY"), std::string::npos);
  EXPECT_NE(plain->find("GW 1 21 -0.057825 0 0 0.057825 0 0 0.002\n"), std::string::npos) << *plain;
  EXPECT_NE(plain->find("GW 2 11 -0.05 0 -0.057825 0.05 0 -0.057825 0.001\n"), std::string::npos);
  EXPECT_NE(plain->find("FR 0 1 0 0 1296 0\n"), std::string::npos);
  // A name the search gives: its SY definition passed over, and what
  // depends on it follows it.
  const result<std::string> varied = expand_deck(deck, {{"S", 0.1}}, "d.nec");
  ASSERT_TRUE(varied.ok());
  EXPECT_NE(varied->find("GW 1 21 -0.1 0 0 0.1"), std::string::npos) << *varied;
  EXPECT_NEAR(sy_value(deck, "S", {}), 0.057825, 1e-12);
  EXPECT_TRUE(std::isnan(sy_value(deck, "Q", {})));
  // The SY form with the values in place.
  const std::string kept = with_values(deck, {{"S", 0.0625}});
  EXPECT_NE(kept.find("SY LAMBDA=0.2313, S=0.0625\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("GW 1 N -H 0 0 H"), std::string::npos);
}

TEST(SyDeck, WhatDoesNotEvaluateIsRefusedWithItsLine) {
  struct case_ {
    const char* deck;
    int line;
    const char* says;
  } cases[] = {
      {"CE\nGW 1 21 -Q 0 0 Q 0 0 0.002\n", 2, "GW card"},
      {"CE\nSY S=0.2*\n", 2, "SY S"},
      {"CE\nSY 2S=0.2\n", 2, "NAME=EXPRESSION"},
      {"CE\nSY S=1/0\nGW 1 1 0 0 0 S 0 0 1\n", 2, "not a finite number"},
  };
  for (const case_& c : cases) {
    const result<std::string> r = expand_deck(c.deck, {}, "d.nec");
    ASSERT_FALSE(r.ok()) << c.deck;
    EXPECT_EQ(r.why().line, c.line) << r.why().what;
    EXPECT_EQ(r.why().name, "d.nec");
    EXPECT_NE(r.why().what.find(c.says), std::string::npos) << r.why().what;
  }
}

/// A scratch folder, taken away after.
struct folder {
  folder() {
    char name[] = "/tmp/parabeff-tune-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~folder() { EXPECT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0); }
  std::string at(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& text) const { std::ofstream(at(name)) << text; }
  std::string read(const std::string& name) const {
    std::ifstream in(at(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path;
};

/// Runs `command` in `dir`; its exit status, its output into out.txt and err.txt.
int run(const folder& dir, const std::string& command) {
  const int status = std::system(("cd '" + dir.path + "' && " + command + " > out.txt 2> err.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string deck() {
  std::ifstream in(std::string(PARABEFF_EXAMPLES) + "/nec/dipole_disc_tune.nec");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool have_nec2c() { return std::system("command -v nec2c > /dev/null 2>&1") == 0; }

/// The tuner's goal worked out without it: the BOR1 aperture efficiency
/// (%) of the given dish (3 m, f/D 0.4) for the example deck with `values`
/// given its names, by nec2c and parabeff-report in `dir` (files BASE.*);
/// NaN when either fails.
double given_dish_aperture(const folder& dir, const std::map<std::string, double>& values,
                           const std::string& base) {
  std::ofstream(dir.at(base + ".nec")) << expand_deck(deck(), values, base + ".nec").value();
  if (run(dir, "nec2c -i " + base + ".nec -o " + base + ".out && '" +
                   std::string(PARABEFF_REPORT_BINARY) + "' --nec=" + base +
                   ".out --dish-m=3 --fd=0.4 --json=" + base + ".json") != 0) {
    return std::nan("");
  }
  const nlohmann::json report = nlohmann::json::parse(dir.read(base + ".json"));
  return report["feeds"][0]["bor1"]["given_dish"]["bor1"]["aperture_percent"].get<double>();
}

/// The goal the tuner printed as its best ("best of N runs: G %").
double printed_best(const folder& dir) {
  const std::string out = dir.read("out.txt");
  const size_t at = out.find(" runs: ");
  return at == std::string::npos ? std::nan("") : std::stod(out.substr(at + 7));
}

/// The rows of the tuner's log, without its header.
std::vector<std::string> log_rows(const folder& dir, const std::string& name) {
  std::vector<std::string> rows;
  std::istringstream in(dir.read(name));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

TEST(Tune, TheBestDeckIsAtLeastAsGoodAsTheDecksOwn) {
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  folder dir;
  dir.write("feed.nec", deck());
  const std::string tune = std::string("'") + PARABEFF_TUNE_BINARY + "'";
  ASSERT_EQ(run(dir, tune + " feed.nec --vary=S=0.04:0.09 --max-evaluations=12 -- --dish-m=3 --fd=0.4"), 0)
      << dir.read("err.txt");
  EXPECT_NE(dir.read("out.txt").find("wrote feed_best.nec, feed_best_sy.nec, feed_best_report.txt and its NEC-2 output feed_best.out"),
            std::string::npos);
  const std::vector<std::string> rows = log_rows(dir, "feed_best_log.csv");
  EXPECT_GE(rows.size(), 6u);
  EXPECT_LE(rows.size(), 12u);
  // The deck's own S = 0.058, reported here.
  const std::string plain = dir.read("feed_best.nec");
  EXPECT_EQ(plain.find("\nSY "), std::string::npos) << plain;
  const double own = given_dish_aperture(dir, {}, "own");
  ASSERT_FALSE(std::isnan(own)) << dir.read("err.txt");
  double best = 0;
  for (const std::string& row : rows) {
    std::vector<std::string> f;
    std::stringstream s(row);
    for (std::string x; std::getline(s, x, ',');) f.push_back(x);
    if (f.size() >= 5 && f[4] == "yes") best = std::max(best, std::stod(f[2]));
  }
  EXPECT_GE(best, own - 1e-9);
  EXPECT_NE(dir.read("feed_best_sy.nec").find("SY S="), std::string::npos);
}

// Short of threads (under a limit of the address space, where each
// thread's stack counts), the searches that no thread can be had for run on
// the caller's thread. The run ends as it would have, or says that memory
// ran out, but never ends in an abort (as when a search's thread was left
// running while its std::thread was destroyed).
TEST(Tune, ShortOfThreadsTheSearchesRunInTurn) {
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than these limits";
#endif
  folder dir;
  dir.write("feed.nec", deck());
  int answered = 0;
  for (const int mb : {24, 32, 40}) {
    SCOPED_TRACE(std::to_string(mb) + " MB");
    const int status = run(dir, "ulimit -v " + std::to_string(mb * 1024) + " && exec '" +
                                    PARABEFF_TUNE_BINARY +
                                    "' feed.nec --vary=S=0.04:0.09 --max-evaluations=90 --jobs=4 "
                                    "-- --dish-m=3 --fd=0.4");
    ASSERT_TRUE(status == 0 || status == 1) << status << "\n" << dir.read("err.txt");
    if (status == 0) {
      ++answered;
      EXPECT_FALSE(std::isnan(printed_best(dir))) << dir.read("out.txt");
    } else {
      EXPECT_NE(dir.read("err.txt").find("out of memory"), std::string::npos) << dir.read("err.txt");
    }
  }
  EXPECT_GT(answered, 0);
}

TEST(Tune, CandidatesThatCannotCountAreLoggedWithTheirReasons) {
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  folder dir;
  dir.write("feed.nec", deck());
  dir.write("slow.sh", "#!/bin/sh\nsleep 20\n");
  dir.write("broken.sh", "#!/bin/sh\nprintf 'a segment is too short\\033[2J\\n' >&2\nexit 1\n");
  ASSERT_EQ(std::system(("chmod +x '" + dir.at("slow.sh") + "' '" + dir.at("broken.sh") + "'").c_str()), 0);
  const std::string tune = std::string("'") + PARABEFF_TUNE_BINARY + "' feed.nec --vary=S=0.04:0.09 ";
  struct case_ {
    std::string extra;
    const char* logged;
  } cases[] = {
      {"--max-evaluations=3 --max-vswr=1.2", "VSWR"},
      {"--max-evaluations=2 --nec2c=./broken.sh", "a segment is too short"},
      {"--max-evaluations=2 --nec2c=./slow.sh --time-limit=0.3", "time limit"},
  };
  for (const case_& c : cases) {
    EXPECT_EQ(run(dir, tune + c.extra + " -- --dish-m=3 --fd=0.4"), 1) << c.extra << dir.read("err.txt");
    EXPECT_NE(dir.read("err.txt").find("no candidate counted"), std::string::npos) << dir.read("err.txt");
    const std::vector<std::string> rows = log_rows(dir, "feed_best_log.csv");
    ASSERT_FALSE(rows.empty());
    for (const std::string& row : rows) {
      EXPECT_NE(row.find(",no,"), std::string::npos) << row;
      EXPECT_NE(row.find(c.logged), std::string::npos) << row;
      EXPECT_EQ(row.find('\033'), std::string::npos) << "a control character reached the log";
    }
  }
  // Usage errors, and what they say (a whole number out of its range, or
  // not whole, named with its range).
  const std::pair<const char*, const char*> usage_errors[] = {
      {"feed.nec -- --dish-m=3", ""},
      {"feed.nec --vary=S=0.09:0.04 -- --dish-m=3", "MIN below MAX"},
      {"feed.nec --vary=S=0.04:0.09 -- --bogus", ""},
      {"feed.nec --vary=S=0.04:0.09 --jobs=0 -- --dish-m=3", "--jobs takes a whole number from 1 to 1024"},
      {"feed.nec --vary=S=0.04:0.09 --jobs=2.5 -- --dish-m=3", "--jobs takes a whole number"},
      {"feed.nec --vary=S=0.04:0.09 --max-evaluations=100001 -- --dish-m=3", "--max-evaluations takes"},
      {"feed.nec --vary=S=0.04:0.09 --tasks=0 --emit-tasks=t.txt -- --dish-m=3", "--tasks takes"},
      {"feed.nec --vary=S=0.04:0.09 --seed=-1 -- --dish-m=3", "--seed takes a whole number"},
  };
  for (const auto& [args, says] : usage_errors) {
    EXPECT_EQ(run(dir, std::string("'") + PARABEFF_TUNE_BINARY + "' " + args), 2) << args;
    EXPECT_NE(dir.read("err.txt").find(says), std::string::npos) << args << dir.read("err.txt");
  }
}

TEST(Tune, AMatchLimitIsMetAndThePageOfTheSweepsDraws) {
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  folder dir;
  dir.write("feed.nec", deck());
  const std::string tune = std::string("'") + PARABEFF_TUNE_BINARY + "' feed.nec --vary=S=0.04:0.09 "
                           "--vary=H=0.050:0.058 --max-evaluations=30 --max-vswr=2 --jobs=4 "
                           "--page-eps=sweep.eps --page-svg=sweep.svg -- --dish-m=3 --fd=0.4";
  ASSERT_EQ(run(dir, tune), 0) << dir.read("err.txt");
  // The best row of the log counts and is matched as asked.
  double best = -1, vswr = 0;
  for (const std::string& row : log_rows(dir, "feed_best_log.csv")) {
    std::vector<std::string> f;
    std::stringstream s(row);
    for (std::string x; std::getline(s, x, ',');) f.push_back(x);
    if (f.size() >= 6 && f[5] == "yes" && std::stod(f[3]) > best) {
      best = std::stod(f[3]);
      vswr = std::stod(f[4]);
    }
  }
  EXPECT_GT(best, 0);
  EXPECT_LE(vswr, 2);
  if (std::system("command -v gs > /dev/null 2>&1") == 0) {
    EXPECT_EQ(run(dir, "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage sweep.eps"), 0) << dir.read("err.txt");
  }
  const std::string svg = dir.read("sweep.svg");
  EXPECT_NE(svg.find("Each name from its best"), std::string::npos);
  // Each name's sweep looks both ways from its best: the axis of the
  // parts of the range (the only one of the page's scales that goes below
  // 0; the goal's and the VSWR's do not) is marked below 0 and above it.
  bool below = false, above = false;
  for (size_t at = svg.find('>'); at != std::string::npos; at = svg.find('>', at + 1)) {
    const size_t end = svg.find('<', at);
    const std::string text = svg.substr(at + 1, end - at - 1);
    char* stop = nullptr;
    const double v = std::strtod(text.c_str(), &stop);
    if (text.empty() || *stop != '\0') continue;
    below = below || v < 0;
    above = above || (v > 0 && v < 1);
  }
  EXPECT_TRUE(below && above) << svg;
}

TEST(Tune, GOverTAsTheGoalIsTheReportsGOverT) {
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  folder dir;
  dir.write("feed.nec", deck());
  const std::string tune = std::string("'") + PARABEFF_TUNE_BINARY + "' feed.nec --vary=S=0.04:0.09 "
                           "--max-evaluations=6 --goal=gt -- --dish-m=3 --fd=0.4 --elevation=10";
  ASSERT_EQ(run(dir, tune), 0) << dir.read("err.txt");
  EXPECT_NE(dir.read("out.txt").find("dB/K"), std::string::npos);
  // The best deck's G/T, reported here, is the log's best.
  ASSERT_EQ(run(dir, "nec2c -i feed_best.nec -o best.out && '" + std::string(PARABEFF_REPORT_BINARY) +
                         "' --nec=best.out --dish-m=3 --fd=0.4 --elevation=10 --noise-csv=n.csv"), 0);
  const std::string csv = dir.read("n.csv");
  const std::string row = csv.substr(csv.find('\n') + 1);
  std::vector<std::string> f;
  std::stringstream s(row);
  for (std::string x; std::getline(s, x, ',');) f.push_back(x);
  const double reported = std::stod(f.at(11));  // g_over_t_db_per_k
  double best = -1e9;
  for (const std::string& r : log_rows(dir, "feed_best_log.csv")) {
    std::vector<std::string> g;
    std::stringstream t(r);
    for (std::string x; std::getline(t, x, ',');) g.push_back(x);
    if (g.size() >= 5 && g[4] == "yes") best = std::max(best, std::stod(g[2]));
  }
  EXPECT_NEAR(reported, best, 1e-6);
  EXPECT_EQ(run(dir, std::string("'") + PARABEFF_TUNE_BINARY +
                         "' feed.nec --vary=S=0.04:0.09 --goal=gt -- --dish-m=3 --fd=0.4"), 2);
}

TEST(Tune, AnInterruptKeepsTheLogAndWritesTheBestSoFar) {
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  folder dir;
  dir.write("feed.nec", deck());
  // An engine a little slower than nec2c, so that the run is still going.
  dir.write("slower.sh", "#!/bin/sh\nsleep 0.05\nexec nec2c \"$@\"\n");
  ASSERT_EQ(std::system(("chmod +x '" + dir.at("slower.sh") + "'").c_str()), 0);
  const std::string tune = std::string("'") + PARABEFF_TUNE_BINARY + "' feed.nec --vary=S=0.04:0.09 "
                           "--max-evaluations=100000 --nec2c=./slower.sh -- --dish-m=3 --fd=0.4";
  // Interrupted once its log has a few rows.
  const int status = run(dir, "(" + tune + " & pid=$!; for i in $(seq 1 400); do "
                              "[ $(wc -l < feed_best_log.csv 2>/dev/null || echo 0) -gt 4 ] && break; sleep 0.05; done; "
                              "kill -INT $pid; wait $pid; echo $? > status.txt)");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("status.txt"), "1\n") << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("stopped"), std::string::npos) << dir.read("err.txt");
  EXPECT_GE(log_rows(dir, "feed_best_log.csv").size(), 4u);
  EXPECT_NE(dir.read("feed_best.nec").find("GW 1 21"), std::string::npos);
  // The best's report from its own run, kept through the interrupt.
  EXPECT_NE(dir.read("feed_best_report.txt").find("BOR1 budget"), std::string::npos);
  // Taken up again from the interrupted log: none of its points run again.
  ASSERT_EQ(run(dir, std::string("'") + PARABEFF_TUNE_BINARY + "' feed.nec --vary=S=0.04:0.09 --max-evaluations=6 "
                         "--resume=feed_best_log.csv --log=after.csv -- --dish-m=3 --fd=0.4"), 0)
      << dir.read("err.txt");
  std::set<std::string> points;
  for (const char* log : {"feed_best_log.csv", "after.csv"}) {
    for (const std::string& row : log_rows(dir, log)) {
      EXPECT_TRUE(points.insert(row.substr(row.find(',') + 1, row.find(',', row.find(',') + 1) - row.find(',') - 1)).second)
          << "run twice: " << row;
    }
  }
  EXPECT_FALSE(log_rows(dir, "after.csv").empty());
}

TEST(Tune, ALogTakenUpAgainRunsNoPointTwice) {
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  folder dir;
  dir.write("feed.nec", deck());
  const std::string tune = std::string("'") + PARABEFF_TUNE_BINARY + "' feed.nec --vary=S=0.04:0.09 ";
  ASSERT_EQ(run(dir, tune + "--max-evaluations=5 --log=first.csv -- --dish-m=3 --fd=0.4"), 0);
  ASSERT_EQ(run(dir, tune + "--max-evaluations=10 --resume=first.csv --log=second.csv -- --dish-m=3 --fd=0.4"), 0)
      << dir.read("err.txt");
  std::set<std::string> points;
  for (const char* log : {"first.csv", "second.csv"}) {
    for (const std::string& row : log_rows(dir, log)) {
      const std::string s = row.substr(row.find(',') + 1, row.find(',', row.find(',') + 1) - row.find(',') - 1);
      EXPECT_TRUE(points.insert(s).second) << "run twice: S = " << s;
    }
  }
}

TEST(TaskBatch, ALatinHypercubeTakesEachStratumOnceAndTheSeedRepeatsIt) {
  const std::vector<std::pair<double, double>> ranges = {{0.04, 0.09}, {-3, 5}, {10, 11}};
  const auto points = latin_hypercube(ranges, 17, 7);
  ASSERT_EQ(points.size(), 17u);
  for (size_t d = 0; d < ranges.size(); ++d) {
    std::set<int> strata;
    for (const auto& p : points) {
      const double u = (p[d] - ranges[d].first) / (ranges[d].second - ranges[d].first);
      ASSERT_GE(u, 0);
      ASSERT_LT(u, 1);
      strata.insert(static_cast<int>(u * 17));
    }
    EXPECT_EQ(strata.size(), 17u) << d;
  }
  EXPECT_EQ(latin_hypercube(ranges, 17, 7), points);
  EXPECT_NE(latin_hypercube(ranges, 17, 8), points);
  // A grid: k points a range, both ends, k^n at most the count.
  const auto grid = grid_points({{0, 1}, {2, 4}}, 10);
  ASSERT_EQ(grid.size(), 9u);
  EXPECT_EQ(grid.front(), (std::vector<double>{0, 2}));
  EXPECT_EQ(grid[1], (std::vector<double>{0, 3}));
  EXPECT_EQ(grid.back(), (std::vector<double>{1, 4}));
}

TEST(TaskBatch, AQuotedWordReachesTheProgramAsItWas) {
  // Through a real shell: nothing in the word is run or expanded.
  for (const std::string word : {"plain", "two words", "it's", "$(touch /tmp/parabeff-no)", "`id`",
                                 "a\"b", "*", "back\\slash", "'", "line\nbreak", ""}) {
    const std::string command = "printf '%s' " + shell_quoted(word);
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string got;
    char buffer[256];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) got.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(got, word);
  }
}

/// The goal column (percent) of the log's rows that count.
/// (the first name's value, the goal) of each, for a log of `names` names.
std::vector<std::pair<double, double>> counted(const folder& dir, const std::string& log, size_t names = 1) {
  std::vector<std::pair<double, double>> out;
  for (const std::string& row : log_rows(dir, log)) {
    std::vector<std::string> f;
    std::stringstream s(row);
    for (std::string x; std::getline(s, x, ',');) f.push_back(x);
    if (f.size() >= names + 4 && f[names + 3] == "yes") out.push_back({std::stod(f[1]), std::stod(f[names + 1])});
  }
  return out;
}

TEST(Tune, TheBor1CheckCountsOnlyFeedsOfBor1Form) {
  // Without a 45-degree plane there is nothing to check: nothing counts,
  // each row says why; with it, a tolerance no feed meets refuses each, a
  // loose one lets them count.
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  folder dir;
  dir.write("feed.nec", deck());
  std::string with_45 = deck();
  with_45.replace(with_45.find("RP 0 181 2 1000 0 0 1 90"), 24, "RP 0 181 3 1000 0 0 1 45");
  dir.write("feed45.nec", with_45);
  const std::string tune = std::string("'") + PARABEFF_TUNE_BINARY + "' ";
  const std::string common = " --vary=S=0.04:0.09 --max-evaluations=4 --jobs=1 --bor1-check --log=log.csv -- --dish-m=3 --fd=0.4";
  EXPECT_EQ(run(dir, tune + "feed.nec" + common), 1);
  for (const std::string& row : log_rows(dir, "log.csv")) {
    EXPECT_NE(row.find("no 45-degree plane at 1296 MHz"), std::string::npos) << row;
  }
  EXPECT_EQ(run(dir, tune + "feed45.nec" + common + " --bor1-tolerance=0.0001"), 1);
  for (const std::string& row : log_rows(dir, "log.csv")) {
    EXPECT_NE(row.find("not of BOR1 form at 1296 MHz"), std::string::npos) << row;
  }
  EXPECT_EQ(run(dir, tune + "feed45.nec" + common + " --bor1-tolerance=20"), 0) << dir.read("err.txt");
  EXPECT_FALSE(counted(dir, "log.csv").empty());
}

TEST(Tune, FindsTheBestSpacingThatABruteForceScanFinds) {
  // The reflector's spacing S scanned here in steps of 0.0025 m, each deck
  // run by nec2c and reported by parabeff-report; the tuner, given 25
  // runs, comes within a step of the scan's best and within 0.05 points of
  // its goal (BOBYQA's own tolerance is 1e-4 of the spacing).
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  folder dir;
  dir.write("feed.nec", deck());
  double scanned = 0, scanned_goal = -1;
  for (int k = 0; k <= 20; ++k) {
    const double spacing = 0.04 + 0.0025 * k;
    const double goal = given_dish_aperture(dir, {{"S", spacing}}, "scan");
    ASSERT_FALSE(std::isnan(goal)) << spacing << dir.read("err.txt");
    if (goal > scanned_goal) scanned_goal = goal, scanned = spacing;
  }
  ASSERT_EQ(run(dir, std::string("'") + PARABEFF_TUNE_BINARY + "' feed.nec --vary=S=0.04:0.09 --max-evaluations=25 "
                         "--jobs=1 -- --dish-m=3 --fd=0.4"), 0)
      << dir.read("err.txt");
  double best = 0, goal = -1;
  for (const auto& [spacing, g] : counted(dir, "feed_best_log.csv")) {
    if (g > goal) goal = g, best = spacing;
  }
  EXPECT_NEAR(best, scanned, 0.0025);
  EXPECT_GE(goal, scanned_goal - 0.05);
}

TEST(Tune, SearchesAtOnceKeepOneLogOfEveryRun) {
  // Four parts at once: every run a row, numbered once each, and the best
  // written the log's best.
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  folder dir;
  dir.write("feed.nec", deck());
  ASSERT_EQ(run(dir, std::string("'") + PARABEFF_TUNE_BINARY + "' feed.nec --vary=S=0.04:0.09 --vary=H=0.05:0.058 "
                         "--max-evaluations=90 --jobs=4 -- --dish-m=3 --fd=0.4"), 0)
      << dir.read("err.txt");
  const std::vector<std::string> rows = log_rows(dir, "feed_best_log.csv");
  std::set<long> numbers;
  for (const std::string& row : rows) numbers.insert(std::stol(row.substr(0, row.find(','))));
  EXPECT_EQ(numbers.size(), rows.size());
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), static_cast<long>(rows.size()));
  EXPECT_NE(dir.read("out.txt").find("best of " + std::to_string(rows.size()) + " runs"), std::string::npos)
      << dir.read("out.txt");
  double goal = -1;
  for (const auto& [spacing, g] : counted(dir, "feed_best_log.csv", 2)) goal = std::max(goal, g);
  EXPECT_DOUBLE_EQ(printed_best(dir), goal);
}

// A batch holds as many tasks as --tasks says, else as many as the search
// would have runs (--max-evaluations, 100 when not given); writing it runs
// nothing, so nec2c need not be there.
TEST(Tune, AnEmittedBatchHasTheTasksAskedFor) {
  folder dir;
  dir.write("feed.nec", deck());
  const struct {
    const char* options;
    size_t tasks;
  } cases[] = {{"--tasks=6", 6}, {"--max-evaluations=5", 5}, {"--tasks=3 --max-evaluations=9", 3}, {"", 100}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string list = "tasks" + std::to_string(++n) + ".txt";
    ASSERT_EQ(run(dir, std::string("'") + PARABEFF_TUNE_BINARY + "' feed.nec --vary=S=0.04:0.09 " +
                           c.options + " --emit-tasks=" + list + " --task-dir=results" +
                           std::to_string(n) + " -- --dish-m=3 --fd=0.4"),
              0)
        << dir.read("err.txt");
    EXPECT_EQ(log_rows(dir, list).size() + 1, c.tasks);  // (log_rows leaves out the first line)
  }
}

TEST(Tune, GnuParallelRunsAnEmittedBatchAndItIsCollected) {
  if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
  if (std::system("parallel --version 2>/dev/null | grep -q 'GNU parallel'") != 0) {
    GTEST_SKIP() << "GNU parallel is not installed";
  }
  folder dir;
  // A deck whose name a shell would take apart.
  dir.write("it's a feed.nec", deck());
  const std::string tune = std::string("'") + PARABEFF_TUNE_BINARY + "' \"it's a feed.nec\" --vary=S=0.04:0.09 ";
  ASSERT_EQ(run(dir, tune + "--emit-tasks=tasks.txt --tasks=6 --task-dir=results -- --dish-m=3 --fd=0.4"), 0)
      << dir.read("err.txt");
  EXPECT_EQ(log_rows(dir, "tasks.txt").size() + 1, 6u);  // (log_rows leaves out the first line)
  ASSERT_EQ(run(dir, "parallel --will-cite --jobs 3 < tasks.txt"), 0) << dir.read("err.txt");
  // Each task wrote its row; collected, they are the log, and the best of
  // them is written without a run of the search.
  ASSERT_EQ(run(dir, tune + "--collect=results --max-evaluations=0 -- --dish-m=3 --fd=0.4"), 0) << dir.read("err.txt");
  const auto rows = counted(dir, "it's a feed_best_log.csv");
  ASSERT_EQ(rows.size(), 6u);
  std::set<int> strata;
  double goal = -1;
  for (const auto& [spacing, g] : rows) {
    strata.insert(static_cast<int>((spacing - 0.04) / 0.05 * 6));
    goal = std::max(goal, g);
  }
  EXPECT_EQ(strata.size(), 6u);  // a Latin hypercube of one name: one point a sixth
  EXPECT_NE(dir.read("out.txt").find("best of 0 runs: "), std::string::npos) << dir.read("out.txt");
  EXPECT_DOUBLE_EQ(printed_best(dir), goal);
  EXPECT_NE(dir.read("it's a feed_best.nec").find("GW 1 21"), std::string::npos);
  // Collected again with runs of its own, none of the six is run again.
  ASSERT_EQ(run(dir, tune + "--collect=results --max-evaluations=4 --log=more.csv -- --dish-m=3 --fd=0.4"), 0);
  std::set<std::string> points;
  for (const std::string& row : log_rows(dir, "more.csv")) {
    EXPECT_TRUE(points.insert(row.substr(row.find(',') + 1, 12)).second) << row;
  }
}

}  // namespace
