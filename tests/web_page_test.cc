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

#include "page_pixels.h"
#include "test_support.h"

namespace {

using nlohmann::json;

const std::string PAGE_DIR = std::string(PARABEFF_SOURCE_DIR) + "/build-web/web";

#define REQUIRE_WEB_PAGE()                                                         \
  REQUIRE_TOOL(file_exists(PAGE_DIR + "/parabeff.js") && !chromium_path().empty(), \
               "the web page (build-web) or chromium")

/// The DOM of the page opened with `query`, after its scripts ran.
std::string page_dom(const temp_dir& dir, const std::string& query) {
  const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
  const std::string out = dir.path("dom.html");
  const std::string command =
      "timeout 60 " + chromium_path() + " --headless" + sandbox +
      " --disable-gpu --disable-quic --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --user-data-dir='" + dir.path("profile") +
      "' --dump-dom 'file://" + PAGE_DIR + "/index.html" + query + "' > '" + out +
      "' 2> /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read_file(out);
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

TEST(WebPage, TheExampleGivesTheReportsJsonAndItsPage) {
  REQUIRE_WEB_PAGE();
  temp_dir dir;
  const std::string dom = page_dom(dir, "?example");
  const std::string text = element_text(dom, "result-json");
  ASSERT_FALSE(text.empty()) << dom.substr(0, 2000);
  const json page = json::parse(text);
  // The page's settings at the start: dish 20 wavelengths, feed 1.5, f/D 0.4.
  dir.write("e_plane.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/e_plane.txt"));
  dir.write("h_plane.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/h_plane.txt"));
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
  // How long the report took, as the page measured it.
  const std::string::size_type at = dom.find("data-millis=\"");
  ASSERT_NE(at, std::string::npos);
  const double millis = std::stod(dom.substr(at + 13));
  std::cout << "the report took " << millis << " ms in the page\n";
  EXPECT_GT(millis, 0);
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

TEST(WebPage, IsSmall) {
  REQUIRE_WEB_PAGE();
  std::uintmax_t size = 0;
  for (const char* file : {"index.html", "page.js", "page.css", "parabeff.js"}) {
    size += std::filesystem::file_size(PAGE_DIR + "/" + file);
  }
  std::cout << "the page with its script: " << size << " bytes\n";
  EXPECT_LT(size, 1000000u);
}

}  // namespace
