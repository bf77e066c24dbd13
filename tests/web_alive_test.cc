// The web page on a NEC-2 file of 1000 frequencies (49.8 MB, as nec2c
// writes it), used through its file input in a real browser in real time:
// its first answer comes within 2 s of the file being chosen, and its main
// thread is never held for more than 100 ms (the reports run in its
// worker), to the band's answer and a frequency chosen after it: beyond
// the longest gap that the machine's load makes in two idle seconds of
// the same watch, as the browser waits its turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "devtools_pipe.h"
#include "page_pixels.h"
#include "test_support.h"

namespace {

using nlohmann::json;

const std::string PAGE_DIR = std::string(PARABEFF_SOURCE_DIR) + "/build-web/web";

TEST(WebPageAlive, AThousandFrequenciesAnswerAtOnceAndTheThreadStaysFree) {
  REQUIRE_TOOL(file_exists(PAGE_DIR + "/parabeff.js") && !chromium_path().empty(),
               "the web page (build-web) or chromium");
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  temp_dir dir;
  const std::string deck = read_file(std::string(PARABEFF_EXAMPLES) + "/nec/dipole_rod.nec");
  std::string thousand;
  for (const std::string& line : split_lines(deck)) {
    if (line.rfind("FR", 0) == 0) continue;
    if (line.rfind("RP", 0) == 0) thousand += "FR 0 1000 0 0 1000 1\n";
    thousand += line + "\n";
  }
  dir.write("big.nec", thousand);
  ASSERT_EQ(std::system(("cd '" + dir.path("") + "' && nec2c -i big.nec -o big.out > /dev/null 2>&1").c_str()), 0);
  dir.write("steps.json", R"([
    ["watch-idle", 2000],
    ["watch", null],
    ["choose", ["nec", "big.out", "big.out", true]],
    ["wait-first", null],
    ["wait", null],
    ["type", ["shown", "1500 MHz"]],
    ["unwatch", null]
  ])");
  const std::string url = "file://" + std::string(PARABEFF_SOURCE_DIR) + "/tests/web/driver.html?page=file://" +
                          PAGE_DIR + "/index.html&files=file://" + dir.path("");
  std::string why;
  const std::string log = page_text_when_done(url, dir.path("profile"), "log", 240, why);
  ASSERT_NE(log, "") << why;
  const json steps = json::parse(log);
  ASSERT_EQ(steps.size(), 7u) << steps.dump(1);
  for (const json& step : steps) ASSERT_FALSE(step.contains("error")) << step.dump();
  // The first frequency's answer, with its page, before the rest.
  EXPECT_LT(steps[3]["first_seen"].get<double>(), 2000) << steps[3]["first_seen"];
  EXPECT_NE(steps[3]["summary"].get<std::string>().find("1000 MHz"), std::string::npos);
  EXPECT_GE(steps[3]["svg_pages"].get<int>(), 1);
  // The whole: the band, a chooser of the 1000, and the one chosen.
  EXPECT_NE(steps[4]["summary"].get<std::string>().find("The band: one feed position"), std::string::npos);
  EXPECT_EQ(steps[4]["shown_choices"], 1000);
  EXPECT_NE(steps[5]["page_text"].get<std::string>().find(", 1500 MHz"), std::string::npos);
  // Never held for more than 100 ms beyond what the load does by itself.
  const double idle = steps[6]["idle_gap"].get<double>();
  std::cout << "the first answer " << steps[3]["first_seen"] << " ms after the file was chosen; the page's "
            << "thread held at most " << steps[6]["longest_gap"] << " ms (idle, the load's gaps: " << idle
            << " ms)\n";
  EXPECT_GT(idle, 0);
  EXPECT_LT(steps[6]["longest_gap"].get<double>(), 100 + idle);
}

}  // namespace
