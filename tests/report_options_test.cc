// parabeff-report's options as data: ranges at their bounds, and one parse
// after another in the same process (as the web page does).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/offset_report.h"
#include "report/report_options.h"

namespace {

result<parsed_options> parse(std::vector<std::string> words) {
  // The program's name goes in before any pointer is taken, since an insertion moves the strings
  // and would leave earlier pointers stale.
  words.insert(words.begin(), "parabeff-report");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  // argv ends with a null pointer, as main's does, and the count passed below leaves it out. The
  // words die when this function returns, so the strings in the result must be its own copies.
  argv.push_back(nullptr);
  return parse_report_options(static_cast<int>(words.size()), argv.data());
}

struct bound_case {
  const char* option;
  bool taken;
  const char* also = nullptr;  ///< an option it needs beside it
};

TEST(ReportOptions, RangesHoldAtTheirBounds) {
  for (const bound_case& c : {bound_case{"--dish=100000", true}, bound_case{"--dish=100000.01", false},
                              bound_case{"--dish=0", false}, bound_case{"--feed=0", true},
                              bound_case{"--half-angle=1", true}, bound_case{"--half-angle=0.99", false},
                              bound_case{"--half-angle=100", true}, bound_case{"--half-angle=100.01", false},
                              bound_case{"--fd=0.21", true}, bound_case{"--fd=0.2099", false},
                              bound_case{"--fd=28.6", true}, bound_case{"--fd=28.61", false},
                              bound_case{"--shift=-1000", true}, bound_case{"--shift=1000.5", false},
                              bound_case{"--max-shift=1000", true, "--sweep-csv=s.csv"},
                              bound_case{"--max-shift=0", false, "--sweep-csv=s.csv"},
                              bound_case{"--floor=300", true, "--nec=f.out"},
                              bound_case{"--floor=300.5", false, "--nec=f.out"},
                              bound_case{"--frequency=1000000", true}, bound_case{"--frequency=-1", false},
                              bound_case{"--phase-sign=physical", true}, bound_case{"--phase-sign=", false},
                              bound_case{"--dish-m=10000", true, "-F1000"},
                              bound_case{"--dish-m=10000.5", false, "-F1000"},
                              bound_case{"--dish-m=0", false, "-F1000"},
                              bound_case{"--feed-m=0", true, "-F1000"},
                              // a feed in metres beside a dish in wavelengths
                              bound_case{"--feed-m=1", true, "-F1000"},
                              bound_case{"--feed-m=10000.5", false, "-F1000"},
                              bound_case{"--beam-span=90", true}, bound_case{"--beam-span=90.5", false},
                              bound_case{"--beam-span=0", false},
                              bound_case{"--surface-rms=0.5", true}, bound_case{"--surface-rms=0.51", false},
                              bound_case{"--surface-rms-mm=1000", true, "-F1000"},
                              bound_case{"--surface-rms-mm=1000.5", false, "-F1000"},
                              bound_case{"--galaxy-k=100000,100000", true, "--elevation=10"},
                              bound_case{"--galaxy-k=0,10", true, "--elevation=10"},
                              bound_case{"--galaxy-k=100000.5", false, "--elevation=10"},
                              bound_case{"--galaxy-k=-1", false, "--elevation=10"},
                              bound_case{"--galaxy-k=20,9.5", false, "--elevation=10"},
                              bound_case{"--galaxy-k=20,100000.5", false, "--elevation=10"},
                              bound_case{"--sky-k=10000", true, "--elevation=10"},
                              bound_case{"--sky-k=10000.5", false, "--elevation=10"},
                              bound_case{"--ground-k=0", true, "--elevation=10"},
                              bound_case{"--ground-k=-1", false, "--elevation=10"},
                              bound_case{"--receiver-k=100000", true, "--elevation=10"},
                              bound_case{"--receiver-k=100000.5", false, "--elevation=10"},
                              bound_case{"--z0=10000", true, "--nec=f.out"},
                              bound_case{"--z0=10000.5", false, "--nec=f.out"},
                              bound_case{"--z0=0", false, "--nec=f.out"},
                              bound_case{"--bor1-tolerance=60", true, "--nec=f.out"},
                              bound_case{"--bor1-tolerance=60.5", false, "--nec=f.out"},
                              // a feed no larger than a dish of half a wavelength
                              bound_case{"--feed=0.5", true, "--dish=0.5"},
                              bound_case{"--feed=0.6", false, "--dish=0.5"}}) {
    const std::string option = c.option;
    std::vector<std::string> words = {option, "e.txt", "h.txt"};
    const bool gives_dish = option.rfind("--dish", 0) == 0 ||
                            (c.also != nullptr && std::string(c.also).rfind("--dish", 0) == 0);
    if (!gives_dish) words.insert(words.begin(), "--dish=100000");
    if (c.also != nullptr) words.insert(words.begin(), c.also);
    if (c.also != nullptr && std::string(c.also).rfind("--nec", 0) == 0) words.resize(words.size() - 2);
    const result<parsed_options> p = parse(words);
    EXPECT_EQ(p.ok() && p->what == parsed_options::kind::run, c.taken)
        << option << ": " << (p.ok() ? "" : p.why().what);
    if (!c.taken && !p.ok()) {
      const std::string name = option.substr(0, option.find('='));
      EXPECT_NE(p.why().what.find(name), std::string::npos) << p.why().what;
      EXPECT_EQ(p.why().exit_status(), 2);
    }
  }
}

// Numbers as a person writes them, and words exactly as listed: a number
// that the C library would also read (hexadecimal, blanks around it,
// infinity, an underflow to zero) is refused with the option's name.
TEST(ReportOptions, NumbersAreDecimalsAndWordsAreExact) {
  struct text_case {
    const char* option;
    bool taken;
  };
  for (const text_case& c :
       {text_case{"--feed=0x10", false}, text_case{"--feed=16", true},
        text_case{"--feed= 1", false}, text_case{"--feed=1 ", false},
        text_case{"--feed=1e-400", false}, text_case{"--feed=0e-400", true},
        text_case{"--feed=0.0", true}, text_case{"--feed=.5", true},
        text_case{"--feed=5.", true}, text_case{"--feed=.", false},
        text_case{"--feed=1e", false}, text_case{"--feed=1e+1", true},
        text_case{"--feed=inf", false}, text_case{"--feed=nan", false},
        text_case{"--feed=+1", true}, text_case{"--feed=1,5", false},
        text_case{"--shift=0x1p-2", false}, text_case{"--shift=-0.25", true},
        text_case{"--elevation=0x10", false}, text_case{"--elevation=10:20: 5", false},
        text_case{"--elevation=10:20:5", true},
        text_case{"--max-shift=0x2", false}, text_case{"--max-shift=2e0", true},
        text_case{"--sweep-csv=s.csv", true},
        text_case{"--axis=z", false}, text_case{"--axis=+z", true}, text_case{"--axis=-z", true},
        text_case{"--polarization=X", false}, text_case{"--polarization=y", true},
        text_case{"--e-plane=Vertical", false}, text_case{"--band-goal=MIN", false},
        text_case{"--e-plane=vertical", true}}) {
    std::vector<std::string> words = {"--dish=20", c.option, "e.txt", "h.txt"};
    const std::string option = c.option;
    if (option.rfind("--axis", 0) == 0 || option.rfind("--polarization", 0) == 0 ||
        option.rfind("--band-goal", 0) == 0) {
      words = {"--dish=20", "--band", c.option, "--nec=f.out"};
    }
    if (option.rfind("--e-plane", 0) == 0) words.insert(words.begin(), "--elevation=10");
    if (option.rfind("--max-shift", 0) == 0) words.insert(words.begin(), "--sweep-csv=s.csv");
    const result<parsed_options> p = parse(words);
    EXPECT_EQ(p.ok(), c.taken) << c.option << ": " << (p.ok() ? "" : p.why().what);
    if (!c.taken && !p.ok()) {
      EXPECT_NE(p.why().what.find(option.substr(0, option.find('='))), std::string::npos)
          << p.why().what;
    }
  }
}

// An option that would have no effect in the run's mode is refused, naming
// it and what the mode takes instead; in its own mode it is taken.
TEST(ReportOptions, AnOptionWithoutEffectIsRefused) {
  struct mode_case {
    std::vector<std::string> words;
    const char* refused;  ///< the option named, or nullptr: taken
  };
  const std::vector<std::string> files = {"e.txt", "h.txt"};
  auto with = [&](std::vector<std::string> w) {
    w.insert(w.end(), files.begin(), files.end());
    return w;
  };
  for (const mode_case& c : {
           mode_case{with({"--offset", "--dish=20", "--focal=8", "--clearance=1", "--fd=0.4"}),
                     "--fd"},
           mode_case{with({"--offset", "--dish=20", "--focal=8", "--clearance=1",
                           "--half-angle=60"}),
                     "--half-angle"},
           mode_case{with({"--dish=20", "--fd=0.4"}), nullptr},
           // an offset dish's lengths, each alone, without --offset
           mode_case{with({"--dish=20", "--focal=8"}), "--focal"},
           mode_case{with({"--dish=20", "--focal-m=0.5", "-F", "1296"}), "--focal"},
           mode_case{with({"--dish=20", "--clearance=1"}), "--focal"},
           mode_case{with({"--dish=20", "--feed-tilt=10"}), "--focal"},
           mode_case{with({"--dish=20", "--z0=75"}), "--z0"},
           mode_case{{"--dish=20", "--z0=75", "--nec=f.out"}, nullptr},
           mode_case{with({"--dish=20", "--bor1-tolerance=2"}), "--bor1-tolerance"},
           mode_case{with({"--dish=20", "--polarization=y"}), "--polarization"},
           mode_case{with({"--dish=20", "--axis=-z"}), "--axis"},
           mode_case{with({"--dish=20", "--floor=40"}), "--floor"},
           mode_case{{"--dish=20", "-F", "1296", "--nec=f.out"}, "--frequency"},
           mode_case{with({"--dish=20", "--max-shift=3"}), "--max-shift"},
           mode_case{with({"--dish=20", "--sky-k=5"}), "--sky-k"},
           mode_case{with({"--dish=20", "--ground-k=250"}), "--ground-k"},
           mode_case{with({"--dish=20", "--receiver-k=50"}), "--receiver-k"},
           mode_case{with({"--dish=20", "--e-plane=horizontal"}), "--e-plane"},
           mode_case{with({"--dish=20", "--receiver-k=50", "--elevation=10"}), nullptr},
           mode_case{{"--dish=20", "--band-goal=mean", "--nec=f.out"}, "--band-goal"},
           mode_case{{"--dish=20", "--band-goal=mean", "--band", "--nec=f.out"}, nullptr},
       }) {
    const result<parsed_options> p = parse(c.words);
    std::string words;
    for (const std::string& w : c.words) words += w + " ";
    if (c.refused == nullptr) {
      EXPECT_TRUE(p.ok()) << words << (p.ok() ? "" : p.why().what);
      continue;
    }
    ASSERT_FALSE(p.ok()) << words;
    EXPECT_EQ(p.why().exit_status(), 2);
    EXPECT_EQ(p.why().what.rfind(c.refused, 0), 0u) << words << p.why().what;
  }
}

// An offset dish outside its ranges is refused before it is evaluated,
// naming what to change: a clearance below -D/2, a rims' bisector beyond 90
// degrees, a half-angle seen from the focus outside 1 to 100 degrees (a
// nonsense depth, a huge f), a rim more than 3 times as high as wide, a
// tilt at which a rim lies behind the feed; the ranges' own ends are taken.
TEST(ReportOptions, AnOffsetDishOutsideItsRangesIsRefused) {
  struct dish_case {
    std::vector<std::string> words;
    const char* names;  ///< in the message, or nullptr: taken
  };
  const double most = (std::sqrt(20.0 * 20 + 16 * 8 * 8) - 20) / 2;  // bisector 90 degrees
  for (const dish_case& c : {
           dish_case{{"--dish=20", "--focal=8", "--clearance=-10"}, nullptr},
           dish_case{{"--dish=20", "--focal=8", "--clearance=-10.5"}, "--clearance takes"},
           dish_case{{"--dish=20", "--focal=8", "--clearance=" + std::to_string(most - 1e-3)},
                     nullptr},
           dish_case{{"--dish=20", "--focal=8", "--clearance=" + std::to_string(most + 1e-3)},
                     "bisector"},
           dish_case{{"--dish-m=0.6", "--focal-m=0.5", "--clearance-m=100", "-F", "11700"},
                     "bisector"},
           dish_case{{"--dish=20", "--focal=100000", "--clearance=1"}, "half-angle"},
           dish_case{{"--rim-m=0.6,0.65,1e-9", "-F", "11700"}, "--rim-m"},
           dish_case{{"--rim-m=0.6,0.65,0.5", "-F", "11700"}, "half-angle of 148.67"},
           dish_case{{"--rim-m=0.6,6.5,0.05", "-F", "11700"}, "--rim-m"},
           dish_case{{"--rim-m=0.6,0.65,0.05", "-F", "11700"}, nullptr},
           dish_case{{"--dish=20", "--focal=8", "--clearance=1", "--feed-tilt=10"},
                     "--feed-tilt takes"},
           dish_case{{"--dish=20", "--focal=8", "--clearance=1", "--feed-tilt=16"}, nullptr},
       }) {
    std::vector<std::string> words = c.words;
    words.insert(words.begin(), "--offset");
    words.push_back("e.txt");
    words.push_back("h.txt");
    std::string all;
    for (const std::string& w : words) all += w + " ";
    const result<parsed_options> p = parse(words);
    ASSERT_TRUE(p.ok()) << all << p.why().what;
    const result<offset_geometry> g = offset_geometry_of(p->options, 11700);
    if (c.names == nullptr) {
      EXPECT_TRUE(g.ok()) << all << (g.ok() ? "" : g.why().what);
      continue;
    }
    ASSERT_FALSE(g.ok()) << all;
    EXPECT_EQ(g.why().exit_status(), 2);
    EXPECT_NE(g.why().what.find(c.names), std::string::npos) << all << g.why().what;
  }
}

// A rim's three lengths are each above 0 and at most 10000 metres: any one
// of them out of range, or one missing, is refused as the option is read.
TEST(ReportOptions, ARimOfLengthsOutOfRangeIsRefused) {
  for (const char* rim : {"--rim-m=0,0.65,0.05", "--rim-m=0.6,0,0.05", "--rim-m=0.6,0.65,0",
                          "--rim-m=0.6,0.65,-0.05", "--rim-m=10000.5,0.65,0.05",
                          "--rim-m=0.6,10000.5,0.05", "--rim-m=0.6,0.65,10000.5", "--rim-m=0.6,0.65"}) {
    const result<parsed_options> p = parse({"--offset", rim, "-F", "11700", "e.txt", "h.txt"});
    ASSERT_FALSE(p.ok()) << rim;
    EXPECT_EQ(p.why().exit_status(), 2);
    EXPECT_NE(p.why().what.find("--rim-m takes WIDTH,HEIGHT,DEPTH"), std::string::npos)
        << rim << ": " << p.why().what;
  }
  EXPECT_TRUE(parse({"--offset", "--rim-m=10000,10000,10000", "-F", "11700", "e.txt", "h.txt"}).ok());
  // The rim gives the dish whole: with any of the other way's lengths it
  // is refused.
  for (const char* other : {"--focal=8", "--focal-m=0.5", "--clearance=1", "--clearance-m=0.05"}) {
    const result<parsed_options> p =
        parse({"--offset", "--rim-m=0.6,0.65,0.05", other, "-F", "11700", "e.txt", "h.txt"});
    ASSERT_FALSE(p.ok()) << other;
    EXPECT_NE(p.why().what.find("by --rim-m or by --focal and --clearance, not both"),
              std::string::npos)
        << other << ": " << p.why().what;
  }
}

// A run's work is bounded before it is done: frequencies x focal lengths x
// elevations at most 100000, the band's frequencies at most 5000; past a
// bound the failure says what the run would take.
TEST(ReportOptions, TheWorkOfARunIsBounded) {
  const result<parsed_options> noise = parse({"--dish=20", "--elevation=0:90:1", "--nec=f.out"});
  ASSERT_TRUE(noise.ok()) << noise.why().what;
  ASSERT_EQ(noise->options.elevations.size(), 91u);
  EXPECT_TRUE(check_work(noise->options, 1098).ok());  // 99918
  const status past = check_work(noise->options, 1099);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.why().exit_status(), 2);
  EXPECT_NE(past.why().what.find("takes 1099 or more x 1 x 91 = 100009 or more"), std::string::npos)
      << past.why().what;
  const result<parsed_options> band = parse({"--dish=20", "--band", "--nec=f.out"});
  ASSERT_TRUE(band.ok()) << band.why().what;
  EXPECT_TRUE(check_work(band->options, 5000).ok());
  const status more = check_work(band->options, 5001);
  ASSERT_FALSE(more.ok());
  EXPECT_NE(more.why().what.find("--band takes at most 5000 frequencies"), std::string::npos)
      << more.why().what;
}

// The defaults are the ones --help and the README give: Z0 50 ohms, the
// ground 290 K, the sky 10 K, the receiver 35 K, the BOR1 tolerance 1 dB,
// the sweep's largest shift 2 wavelengths, NEC-2's floor 60 dB.
TEST(ReportOptions, TheDefaultsAreTheDocumentedOnes) {
  const result<parsed_options> p = parse({"--dish=20", "e.txt", "h.txt"});
  ASSERT_TRUE(p.ok());
  const report_options& o = p->options;
  EXPECT_EQ(o.z0, 50);
  EXPECT_EQ(o.ground_k, 290);
  EXPECT_EQ(o.sky_k, 10);
  EXPECT_EQ(o.receiver_k, 35);
  EXPECT_EQ(o.bor1_tolerance, 1);
  EXPECT_EQ(o.max_shift, 2);
  EXPECT_EQ(o.cuts.floor_db, 60);
  // The sky by elevation unless --sky-k: the cold galaxy, the air at 275 K.
  EXPECT_FALSE(o.sky_k_given);
  EXPECT_EQ(o.galaxy_k, 17);
  EXPECT_EQ(o.galaxy_mhz, 408);
  EXPECT_EQ(o.atmosphere_k, 275);
  EXPECT_EQ(o.line_loss_db, 0);
  EXPECT_EQ(o.moon_k, 210);
  const std::string help = report_usage();
  for (const char* said : {"default 50", "(default 290 and 35)", "(default 1)", "default 60",
                           "(default 2)", "17 K at\n                              408 MHz",
                           "(default 275)", "(210, 0.52)"}) {
    EXPECT_NE(help.find(said), std::string::npos) << said;
  }
}

// A parse that stops inside a cluster of letters leaves getopt's place in
// those arguments: the next parse must start afresh (under the address
// sanitizer, a use of the old arguments shows).
TEST(ReportOptions, OneParseAfterAnother) {
  // From the second round on, the stopped parse also follows a complete one, so both orders are
  // tried.
  for (int round = 0; round < 3; ++round) {
    // The cluster stops at x with its last n still unread, which is the leftover place that the
    // next parse must not resume from.
    const result<parsed_options> stopped = parse({"--dish=20", "-nxn", "e.txt", "h.txt"});
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.why().what, "unknown option '-x'");
    const result<parsed_options> next = parse({"-d", "30", "-n", "a.txt", "b.txt"});
    ASSERT_TRUE(next.ok()) << next.why().what;
    ASSERT_EQ(next->what, parsed_options::kind::run);
    // 30 and not the 20 of the stopped parse: no value may carry over from one call to the next.
    EXPECT_EQ(next->options.dish_wavelengths, 30);
    EXPECT_EQ(next->options.e_file, "a.txt");
    EXPECT_EQ(next->options.phase_sign, phase_sign_choice::nec);
  }
}

}  // namespace
