// The web page in a real browser: headless Chromium opens the built page
// (web/ of an emscripten build in build-web) and its DOM is read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "nec_fragments.h"
#include "page_pixels.h"
#include "test_support.h"

namespace {

using nlohmann::json;

const std::string PAGE_DIR = std::string(PARABEFF_SOURCE_DIR) + "/build-web/web";

#define REQUIRE_WEB_PAGE()                                                         \
  REQUIRE_TOOL(file_exists(PAGE_DIR + "/parabeff.js") && !chromium_path().empty(), \
               "the web page (build-web) or chromium")

/// The DOM of `url` after its scripts ran (and, with `virtual_time`, the
/// timers they set, up to a minute of the page's time). Chromium's profile
/// and its temporary files are kept in `dir`; what it says is shown when it
/// fails.
std::string dom_of(const temp_dir& dir, const std::string& url, bool virtual_time) {
  const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
  const std::string out = dir.path("dom.html"), said = dir.path("chromium.txt");
  const std::string command =
      "TMPDIR='" + dir.path("") + "' timeout 60 " + chromium_path() + " --headless" + sandbox +
      " --disable-gpu --disable-quic --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --allow-file-access-from-files" +
      (virtual_time ? " --virtual-time-budget=600000" : "") + " --user-data-dir='" +
      dir.path("profile") + "' --dump-dom '" + url + "' > '" + out + "' 2> '" + said + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << read_file(said);
  return read_file(out);
}

/// The DOM of the page opened with `query`, after its scripts ran and its
/// module, compiled while the page loads, started.
/// (With "here": the page's reports computed on the page itself, in steps,
/// as where no worker can be made; the page then finishes in the browser's
/// virtual time, which a worker's real time does not hold back.)
std::string page_dom(const temp_dir& dir, const std::string& query) {
  return dom_of(dir, "file://" + PAGE_DIR + "/index.html" + query + (query.empty() ? "?here" : "&here"), true);
}

/// The text of the element with `id` (its tag's end found after it), with
/// the entities of HTML text undone.
std::string element_text(const std::string& dom, const std::string& id) {
  const std::string::size_type start = dom.find("id=\"" + id + "\"");
  if (start == std::string::npos) return "";
  const std::string::size_type open = dom.find('>', start) + 1;
  const std::string::size_type close = dom.find("</", open);
  std::string text = dom.substr(open, close - open);
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    bool replaced = false;
    for (const auto& [entity, c] : entities) {
      const std::string e(entity);
      if (text.compare(i, e.size(), e) == 0) {
        plain.push_back(c);
        i += e.size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) plain.push_back(text[i]);
  }
  return plain;
}

/// Compares two JSON values: the same keys, strings, booleans and numbers,
/// every number to the last bit (the same core, with the same math
/// functions, in both).
void expect_same(const json& a, const json& b, const std::string& path, int& numbers) {
  ASSERT_EQ(a.type_name(), std::string(b.type_name())) << path;
  if (a.is_object()) {
    ASSERT_EQ(a.size(), b.size()) << path;
    for (auto it = a.begin(); it != a.end(); ++it) {
      ASSERT_TRUE(b.contains(it.key())) << path << "/" << it.key();
      expect_same(it.value(), b[it.key()], path + "/" + it.key(), numbers);
    }
  } else if (a.is_array()) {
    ASSERT_EQ(a.size(), b.size()) << path;
    for (size_t i = 0; i < a.size(); ++i) expect_same(a[i], b[i], path + "/" + std::to_string(i), numbers);
  } else if (a.is_number()) {
    EXPECT_EQ(a.get<double>(), b.get<double>()) << path;
    ++numbers;
  } else {
    EXPECT_EQ(a, b) << path;
  }
}

/// The bundled example patterns, as e_plane.txt and h_plane.txt in `dir`.
void write_examples(const temp_dir& dir) {
  for (const char* name : {"e_plane.txt", "h_plane.txt"}) {
    dir.write(name, read_file(std::string(PARABEFF_EXAMPLES) + "/" + name));
  }
}

TEST(WebPage, TheExampleGivesTheReportsJsonAndItsPage) {
  REQUIRE_WEB_PAGE();
  temp_dir dir;
  const std::string dom = page_dom(dir, "?example");
  const std::string text = element_text(dom, "result-json");
  ASSERT_FALSE(text.empty()) << dom.substr(0, 2000);
  const json page = json::parse(text);
  // The page's settings at the start: dish 20 wavelengths, feed 1.5, f/D 0.4.
  write_examples(dir);
  const run_result r = run_shell(dir, std::string("exec '") + PARABEFF_REPORT_BINARY +
                                          "' --dish=20 --feed=1.5 --fd=0.4 --shift=estimate "
                                          "--json=r.json e_plane.txt h_plane.txt", "");
  ASSERT_EQ(r.status, 0) << r.err;
  int numbers = 0;
  expect_same(page, json::parse(read_file(dir.path("r.json"))), "", numbers);
  EXPECT_GT(numbers, 1000);
  // The summary, the table and the page of graphs with its curves.
  EXPECT_NE(element_text(dom, "summary").find("Classic budget"), std::string::npos);
  EXPECT_NE(dom.find("<td>0.433</td>"), std::string::npos);  // f/D at 60 degrees
  EXPECT_NE(dom.find("<svg"), std::string::npos);
  EXPECT_NE(dom.find("stroke=\"rgb(255,0,0)\" stroke-width=\"2\""), std::string::npos);
  EXPECT_NE(dom.find("download=\"parabeff.csv\""), std::string::npos);
  // How long the report took, as the page measured it (its figures are
  // printed by the test below).
  EXPECT_NE(dom.find("data-millis=\""), std::string::npos);
}

/// The number in the attribute `name` of the DOM, or -1 without it.
double attribute_number(const std::string& dom, const std::string& name) {
  const std::string::size_type at = dom.find(name + "=\"");
  if (at == std::string::npos) return -1;
  return std::stod(dom.substr(at + name.size() + 2));
}

TEST(WebPage, MeasuresItsLoadItsFirstReportAndAWarmOne) {
  REQUIRE_WEB_PAGE();
  temp_dir dir;
  const std::string dom = page_dom(dir, "?example&timing=100");
  const double load = attribute_number(dom, "data-load-millis");
  const double first = attribute_number(dom, "data-warmup-millis");
  const double warm = attribute_number(dom, "data-steady-millis");
  const double shown = attribute_number(dom, "data-millis");
  std::cout << "the page: " << load << " ms to the load event, the first report " << first
            << " ms, a warm report " << warm << " ms (the median of 100 after 100), the example's "
            << shown << " ms\n";
  EXPECT_GT(load, 0);
  EXPECT_GT(first, 0);
  EXPECT_GT(warm, 0);
  EXPECT_GT(shown, 0);
}

TEST(WebPage, ABrokenFileShowsItsMessageBesideIt) {
  REQUIRE_WEB_PAGE();
  temp_dir dir;
  // The H-plane given in the link: its second line does not read.
  const std::string dom = page_dom(dir, "?example&h=0%200%200%0A10%20x%200%0A");
  EXPECT_EQ(element_text(dom, "message-h"),
            "h.txt: line 2: a data line needs three finite numbers: angle, dB and phase");
  EXPECT_EQ(element_text(dom, "message-e"), "");
  EXPECT_EQ(element_text(dom, "result-json"), "");  // nothing else changed
}

TEST(WebPage, AWholePatternGivesTheProgramsWholePatternFigures) {
  REQUIRE_WEB_PAGE();
  // A small table, theta every 30 degrees and phi every 90: cos^2 theta
  // along the E-plane and the H-plane.
  std::string table = "# theta phi etheta_db etheta_phase ephi_db ephi_phase\n";
  for (const int t : {0, 30, 60, 90}) {
    const double c = std::cos(t * 3.14159265358979 / 180);
    const std::string db = t == 90 ? "-999" : std::to_string(40 * std::log10(c));
    table += std::to_string(t) + " 0 " + db + " 0 -999 0\n";
    table += std::to_string(t) + " 90 -999 0 " + db + " 180\n";
    table += std::to_string(t) + " 180 " + db + " 180 -999 0\n";
    table += std::to_string(t) + " 270 -999 0 " + db + " 0\n";
  }
  std::string link = "?nec=";
  for (const char ch : table) {
    if (ch == ' ') link += "%20";
    else if (ch == '\n') link += "%0A";
    else if (ch == '#') link += "%23";
    else link += ch;
  }
  temp_dir dir;
  const std::string dom = page_dom(dir, link);
  const std::string text = element_text(dom, "result-json");
  ASSERT_FALSE(text.empty()) << element_text(dom, "summary") << dom.substr(0, 1000);
  EXPECT_NE(element_text(dom, "summary").find("Whole pattern"), std::string::npos);
  dir.write("nec.out", table);
  const run_result r = run_shell(dir, std::string("exec '") + PARABEFF_REPORT_BINARY +
                                          "' --dish=20 --feed=1.5 --fd=0.4 --shift=estimate "
                                          "--json=r.json --pattern=nec.out", "");
  ASSERT_EQ(r.status, 0) << r.err;
  int numbers = 0;
  expect_same(json::parse(text)["feeds"][0]["whole"],
              json::parse(read_file(dir.path("r.json")))["feeds"][0]["whole"], "", numbers);
  EXPECT_GT(numbers, 40);
  EXPECT_NE(dom.find("download=\"parabeff-aperture.svg\""), std::string::npos);
  std::cout << "the page's whole-pattern report: " << attribute_number(dom, "data-millis")
            << " ms\n";
}

TEST(WebPage, IsSmall) {
  REQUIRE_WEB_PAGE();
  std::uintmax_t size = 0;
  for (const char* file : {"index.html", "page.js", "page.css", "parabeff.js"}) {
    size += std::filesystem::file_size(PAGE_DIR + "/" + file);
  }
  std::cout << "the page with its script: " << size << " bytes\n";
  // 1.45 MB: the library now holds the whole-pattern path, the sky by
  // elevation, the air's model and the band for G/T too, and the report
  // reads frequencies ahead to work them out at once (1.41 MB measured on
  // 2027-01-02, 1.37 before that, 1.0 before the whole pattern).
  EXPECT_LT(size, 1450000u);
}

/// What the page showed after each step of `dir`'s steps.json, used
/// through tests/web/driver.html with the files of `dir`.
json driven(const temp_dir& dir) {
  const std::string dom = dom_of(dir, "file://" + std::string(PARABEFF_SOURCE_DIR) +
                                          "/tests/web/driver.html?page=file://" + PAGE_DIR +
                                          "/index.html&files=file://" + dir.path(""),
                                 true);
  return json::parse(element_text(dom, "log"));
}

/// The JSON that parabeff-report writes for `args` in `dir`.
json report_json(const temp_dir& dir, const std::string& args) {
  const run_result r = run_shell(
      dir, std::string("exec '") + PARABEFF_REPORT_BINARY + "' --json=r.json " + args, "");
  EXPECT_EQ(r.status, 0) << r.err;
  return json::parse(read_file(dir.path("r.json")));
}

// The page used as a user would: files chosen through its file inputs (by
// the driver page in a frame), settings typed. It shows which input is
// missing or wrong beside it, takes an answer away that no longer belongs
// to the inputs, shows the settings that the files give, and its JSON is
// the program's.
TEST(WebPage, UsedThroughItsFileInputs) {
  REQUIRE_WEB_PAGE();
  REQUIRE_TOOL(have_command("nec2c"), "nec2c");
  temp_dir dir;
  const std::string e = read_file(std::string(PARABEFF_EXAMPLES) + "/e_plane.txt");
  const std::string h = read_file(std::string(PARABEFF_EXAMPLES) + "/h_plane.txt");
  dir.write("e_plane.txt", e);
  dir.write("h_plane.txt", h);
  dir.write("bad.txt", "0 0 0\n10 x 0\n");
  const std::string nec_line = "# NEC-2 phase sign: answer N to the first question\n";
  dir.write("ne.txt", nec_line + e);
  dir.write("nh.txt", nec_line + h);
  dir.write("model.nec", read_file(std::string(PARABEFF_EXAMPLES) + "/nec/dipole_rod.nec"));
  ASSERT_EQ(std::system(("cd '" + dir.path("") + "' && nec2c -i model.nec -o model.out > /dev/null 2>&1").c_str()), 0);
  dir.write("steps.json", R"([
    ["choose", ["e", "e_plane.txt"]],
    ["choose", ["h", "bad.txt"]],
    ["choose", ["h", "h_plane.txt"]],
    ["type", ["dish", ""]],
    ["type", ["dish", "20"]],
    ["choose", ["e", "ne.txt"]],
    ["choose", ["h", "nh.txt"]],
    ["choose", ["e", "e_plane.txt", "e.txt\n--dish=200"]],
    ["choose", ["h", "h_plane.txt"]],
    ["choose", ["e", "e_plane.txt", "-d1E"]],
    ["choose", ["nec", "model.out"]],
    ["width", 320]
  ])");
  const json steps = driven(dir);
  ASSERT_EQ(steps.size(), 12u) << steps.dump(1);
  auto message = [&](int step, const std::string& place) {
    const json& m = steps[step]["messages"];
    return m.contains("message-" + place) ? m["message-" + place].get<std::string>() : "";
  };
  // One file: the other is asked for, beside it; no answer.
  EXPECT_EQ(message(0, "h"), "Choose the H-plane pattern file as well.");
  EXPECT_EQ(steps[0]["json"], "");
  // A broken file: its message beside it, no answer.
  EXPECT_EQ(message(1, "h"), "bad.txt: line 2: a data line needs three finite numbers: angle, dB and phase");
  EXPECT_EQ(steps[1]["json"], "");
  // Mended: no message, the program's answer.
  const std::string settings = "--dish=20 --feed=1.5 --fd=0.4 --shift=estimate ";
  EXPECT_EQ(steps[2]["messages"].size(), 0u) << steps[2]["messages"];
  int numbers = 0;
  expect_same(json::parse(steps[2]["json"].get<std::string>()),
              report_json(dir, settings + "e_plane.txt h_plane.txt"), "", numbers);
  // A dish that is not given: the message beside the dish, and away again.
  EXPECT_NE(message(3, "dish"), "");
  EXPECT_EQ(steps[3]["json"], "");
  EXPECT_EQ(steps[4]["messages"].size(), 0u) << steps[4]["messages"];
  EXPECT_NE(steps[4]["json"], "");
  // Files that say they hold NEC-2 phases: the box ticked from them (from
  // one, while the other says nothing), and the program's answer on the
  // same files without an option.
  EXPECT_TRUE(steps[5]["sign_checked"]);
  expect_same(json::parse(steps[5]["json"].get<std::string>()),
              report_json(dir, settings + "ne.txt h_plane.txt"), "", numbers);
  EXPECT_TRUE(steps[6]["sign_checked"]);
  EXPECT_EQ(steps[6]["sign_note"], "(as the pattern files say)");
  expect_same(json::parse(steps[6]["json"].get<std::string>()),
              report_json(dir, settings + "ne.txt nh.txt"), "", numbers);
  // A file name with a line end is one name, not an option.
  const json named = json::parse(steps[8]["json"].get<std::string>());
  EXPECT_EQ(named["feeds"][0]["dish_wavelengths"], 20);
  EXPECT_EQ(named["inputs"]["e_plane_file"], "e.txt\n--dish=200");
  // A name that starts with '-' is a name too (the page passes the names
  // after '--'): the file is used, not parsed as options.
  EXPECT_EQ(steps[9]["messages"].size(), 0u) << steps[9]["messages"];
  ASSERT_NE(steps[9]["json"], "");
  const json dashed = json::parse(steps[9]["json"].get<std::string>());
  EXPECT_EQ(dashed["inputs"]["e_plane_file"], "-d1E");
  EXPECT_EQ(dashed["feeds"][0]["dish_wavelengths"], 20);
  // NEC-2 output: the sign and the frequency shown as taken from it.
  EXPECT_TRUE(steps[10]["sign_checked"]);
  EXPECT_TRUE(steps[10]["sign_disabled"]);
  EXPECT_TRUE(steps[10]["frequency_disabled"]);
  EXPECT_NE(steps[10]["frequency_note"].get<std::string>().find("1296 MHz"), std::string::npos)
      << steps[10]["frequency_note"];
  expect_same(json::parse(steps[10]["json"].get<std::string>()),
              report_json(dir, settings + "--nec=model.out"), "", numbers);
  // The page shows what it uses: with the pattern files, the NEC-2 input
  // greyed out and empty; with the NEC-2 file, the pattern inputs greyed
  // out and emptied, the frequency as a range; the offset fields hidden
  // for a prime-focus dish; the sky's settings greyed out without an
  // elevation or a dish for G/T.
  EXPECT_EQ(steps[2]["unused"], json::array({"drop-nec", "sky-row"})) << steps[2]["unused"];
  EXPECT_EQ(steps[2]["file_names"][2], "(not in use: the pattern files are)");
  EXPECT_FALSE(steps[2]["offset_shown"].get<bool>());
  EXPECT_EQ(steps[10]["unused"], json::array({"drop-e", "drop-h", "sky-row"})) << steps[10]["unused"];
  EXPECT_EQ(steps[10]["file_values"], json::array({0, 0, 1})) << steps[10]["file_values"];
  EXPECT_EQ(steps[10]["file_names"][0], "(not in use: the NEC-2 output is)");
  EXPECT_EQ(steps[10]["frequency_note"], "MHz: taken from the NEC-2 file, 1296 MHz");
  // In a narrow window the download row wraps instead of running wide.
  EXPECT_LE(steps[11]["downloads_width"].get<int>(), steps[11]["downloads_room"].get<int>());
}

// The beam, the surface and the noise asked for on the page: its JSON is
// the program's with the same options, and the beam's page is shown.
TEST(WebPage, ShowsTheBeamAndTheNoise) {
  REQUIRE_WEB_PAGE();
  temp_dir dir;
  write_examples(dir);
  dir.write("steps.json", R"([
    ["choose", ["e", "e_plane.txt"]],
    ["choose", ["h", "h_plane.txt"]],
    ["tick", "beam"],
    ["type", ["surface", "0.02"]],
    ["type", ["elevation", "10:90:40"]],
    ["type", ["elevation", "95"]],
    ["type", ["elevation", "20"]],
    ["type", ["sky", "uniform"]],
    ["type", ["goal", "gt"]],
    ["type", ["solar-flux", "70"]]
  ])");
  const json steps = driven(dir);
  ASSERT_EQ(steps.size(), 10u) << steps.dump(1);
  const json page = json::parse(steps[4]["json"].get<std::string>());
  int numbers = 0;
  expect_same(page,
              report_json(dir, "--dish=20 --feed=1.5 --fd=0.4 --shift=estimate --beam "
                               "--surface-rms=0.02 --elevation=10:90:40 --e-plane=vertical "
                               "--galaxy=cold --receiver-k=35 e_plane.txt h_plane.txt"),
              "", numbers);
  const json& feed = page["feeds"][0];
  EXPECT_TRUE(feed.contains("beam"));
  EXPECT_EQ(feed["noise"].size(), 3u);
  EXPECT_NEAR(feed["surface"]["ruze_percent"].get<double>(),
              100 * std::exp(-std::pow(4 * std::acos(-1.0) * 0.02, 2)), 1e-9);
  EXPECT_NE(steps[4]["summary"].get<std::string>().find("G/T dB/K"), std::string::npos);
  EXPECT_EQ(steps[4]["svg_pages"], 3);  // the graphs, the beam, the noise
  // An elevation out of range: the message beside it, no answer.
  EXPECT_NE(steps[5]["messages"].value("message-elevation", "").find("0 to 90"),
            std::string::npos)
      << steps[5]["messages"];
  EXPECT_EQ(steps[5]["json"], "");
  // The sky of one brightness, the dish for G/T and the sun's flux: the
  // program's answer with the same options.
  EXPECT_EQ(steps[8]["unused"], json::array({"drop-nec"})) << steps[8]["unused"];
  numbers = 0;
  expect_same(json::parse(steps[9]["json"].get<std::string>()),
              report_json(dir, "--dish=20 --feed=1.5 --fd=0.4 --shift=estimate --beam "
                               "--surface-rms=0.02 --elevation=20 --solar-flux=70 --goal=gt "
                               "--goal-elevation=10 --e-plane=vertical --sky-k=10 --receiver-k=35 "
                               "e_plane.txt h_plane.txt"),
              "", numbers);
  EXPECT_NE(steps[9]["summary"].get<std::string>().find("Best dish for G/T at 10.0 degrees"), std::string::npos);
}

// An offset dish chosen on the page: its JSON is the program's with the
// same options, and a wrong geometry is named beside it.
TEST(WebPage, ShowsAnOffsetDish) {
  REQUIRE_WEB_PAGE();
  temp_dir dir;
  write_examples(dir);
  dir.write("steps.json", R"([
    ["choose", ["e", "e_plane.txt"]],
    ["choose", ["h", "h_plane.txt"]],
    ["type", ["focal", "14"]],
    ["type", ["clearance", "2"]],
    ["type", ["dish-kind", "offset"]],
    ["tick", "circular"],
    ["type", ["frequency", "10000"]],
    ["type", ["rim", "1,0.9,0.1"]]
  ])");
  const json steps = driven(dir);
  ASSERT_EQ(steps.size(), 8u) << steps.dump(1);
  for (const json& step : steps) ASSERT_TRUE(step["json"].is_string()) << step.dump(1);
  int numbers = 0;
  expect_same(json::parse(steps[4]["json"].get<std::string>()),
              report_json(dir, "--dish=20 --feed=1.5 --offset --focal=14 --clearance=2 "
                               "--shift=estimate e_plane.txt h_plane.txt"),
              "", numbers);
  // The offset fields only for an offset dish, and then the settings it
  // does not take greyed out.
  EXPECT_FALSE(steps[3]["offset_shown"].get<bool>());
  EXPECT_TRUE(steps[4]["offset_shown"].get<bool>());
  EXPECT_EQ(steps[3]["unused"], json::array({"drop-nec", "sky-row"}));
  EXPECT_EQ(steps[4]["unused"],
            json::array({"drop-nec", "given-row", "beam-row", "elevation-row", "sky-row", "goal-row"}))
      << steps[4]["unused"];
  const json circular = json::parse(steps[5]["json"].get<std::string>());
  EXPECT_TRUE(circular["feeds"][0]["offset"]["circular"].get<bool>());
  EXPECT_NE(steps[5]["summary"].get<std::string>().find("squint"), std::string::npos);
  // A rim whose height is below its width: the message beside the dish.
  EXPECT_NE(steps[7]["messages"].value("message-offset", "").find("HEIGHT"), std::string::npos)
      << steps[7]["messages"];
}

// A dual-reflector dish chosen on the page: its JSON is the program's with
// the same options, its page among the pages, a sub that cannot be built
// named beside its settings.
TEST(WebPage, ShowsADualReflectorDish) {
  REQUIRE_WEB_PAGE();
  temp_dir dir;
  write_examples(dir);
  dir.write("steps.json", R"([
    ["choose", ["e", "e_plane.txt"]],
    ["choose", ["h", "h_plane.txt"]],
    ["type", ["dish-kind", "gregorian"]],
    ["type", ["sub", "3"]],
    ["type", ["dual-value", "15"]],
    ["type", ["dual-value", "80"]]
  ])");
  const json steps = driven(dir);
  ASSERT_EQ(steps.size(), 6u) << steps.dump(1);
  EXPECT_EQ(steps[2]["json"], "");  // the sub not given yet
  int numbers = 0;
  expect_same(json::parse(steps[4]["json"].get<std::string>()),
              report_json(dir, "--dish=20 --feed=1.5 --fd=0.4 --shift=estimate --dual=gregorian "
                               "--sub-diameter=3 --feed-angle=15 e_plane.txt h_plane.txt"),
              "", numbers);
  EXPECT_NE(steps[4]["summary"].get<std::string>().find("Gregorian: an ellipsoid"), std::string::npos);
  EXPECT_EQ(steps[4]["svg_pages"], 2);  // the graphs and the dual dish's
  EXPECT_NE(steps[5]["messages"].value("message-dual", "").find("--feed-angle"), std::string::npos)
      << steps[5]["messages"];
  EXPECT_EQ(steps[5]["json"], "");
}

// A NEC-2 file of many frequencies: the page shows how far it is and can
// be stopped; run to its end, its JSON is the program's.
TEST(WebPage, ShowsItsProgressAndCanBeStopped) {
  REQUIRE_WEB_PAGE();
  temp_dir dir;
  // A feed of 120 frequencies, a point every 5 degrees.
  std::string nec = nec_fragments::NEC_TOP;
  for (int i = 0; i < 120; ++i) nec += nec_fragments::feed_tables(1000 + i, 5);
  dir.write("many.out", nec);
  dir.write("again.out", nec);
  dir.write("steps.json", R"([
    ["choose", ["nec", "many.out", "many.out", true]],
    ["wait-count", null],
    ["click", "stop"],
    ["choose", ["nec", "many.out", "again.out"]],
    ["wait", null],
    ["download", "parabeff.json"],
    ["type", ["shown", "1005 MHz"]],
    ["download", "parabeff-band.csv"]
  ])");
  const json steps = driven(dir);
  ASSERT_EQ(steps.size(), 8u) << steps.dump(1);
  for (const json& step : steps) ASSERT_TRUE(step.contains("json")) << step.dump();
  // Under way at once: no answer yet, and how far it is (of how many,
  // once the worker has read the file).
  EXPECT_EQ(steps[0]["json"], "");
  EXPECT_NE(steps[0]["progress"].get<std::string>().find("Computing: frequency"), std::string::npos)
      << steps[0]["progress"];
  EXPECT_NE(steps[1]["progress"].get<std::string>().find(" of 120"), std::string::npos)
      << steps[1]["progress"];
  // Stopped: no answer, and it says so.
  EXPECT_EQ(steps[2]["json"], "");
  EXPECT_EQ(steps[2]["progress"], "");
  EXPECT_NE(steps[2]["summary"].get<std::string>().find("Stopped"), std::string::npos)
      << steps[2]["summary"];
  // To the end, ten frequencies a step with the page free between them:
  // the program's JSON (too large to be put on the page: downloaded, from
  // the worker that keeps it).
  EXPECT_GE(steps[4]["steps"].get<int>(), 12);
  const std::string text = steps[5]["downloaded"];
  ASSERT_NE(text, "") << steps[4]["summary"];
  int numbers = 0;
  expect_same(json::parse(text),
              report_json(dir, "--dish=20 --feed=1.5 --fd=0.4 --shift=estimate --band "
                               "--nec=again.out"),
              "", numbers);
  EXPECT_EQ(json::parse(text)["feeds"].size(), 120u);
  // Several frequencies: the band's one position, and its page after the
  // feeds'.
  EXPECT_EQ(json::parse(text)["band"]["frequencies"].size(), 120u);
  EXPECT_NE(steps[4]["summary"].get<std::string>().find("The band: one feed position"),
            std::string::npos);
  // Shown one frequency at a time, with a chooser of the 120: the first
  // one's page and rows, and the band's page; then the one chosen.
  EXPECT_EQ(steps[4]["shown_choices"], 120);
  EXPECT_EQ(steps[4]["svg_pages"], 2);
  const size_t rows = json::parse(text)["feeds"][0]["rows"].size();
  EXPECT_EQ(steps[4]["table_rows"].get<size_t>(), rows + 1);  // and the heading
  const auto shows = [&](size_t step, const std::string& mhz) {
    return steps[step]["page_text"].get<std::string>().find(", " + mhz + " MHz") != std::string::npos;
  };
  EXPECT_TRUE(shows(4, "1000"));
  EXPECT_FALSE(shows(4, "1005"));
  EXPECT_EQ(steps[6]["svg_pages"], 2);
  EXPECT_TRUE(shows(6, "1005"));
  EXPECT_FALSE(shows(6, "1000"));
  EXPECT_EQ(steps[6]["table_rows"].get<size_t>(),
            json::parse(text)["feeds"][5]["rows"].size() + 1);
  // A file downloaded when asked for: the program's own.
  report_json(dir, "--dish=20 --feed=1.5 --fd=0.4 --shift=estimate --band "
                   "--band-csv=band.csv --nec=again.out");
  EXPECT_EQ(steps[7]["downloaded"], read_file(dir.path("band.csv")));
}

}  // namespace
