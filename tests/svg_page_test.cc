// The SVG pages: well-formed, escaped, and the same picture as the EPS
// page, pixel by pixel, in Ghostscript and librsvg.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "page_pixels.h"
#include "plot/eps_page.h"
#include "plot/graphs.h"
#include "plot/svg_page.h"
#include "test_support.h"

namespace {

const double PI = std::acos(-1.0);


/// True when xmllint finds `path` well-formed.
bool well_formed(const std::string& path) {
  return std::system(("xmllint --noout '" + path + "' > /dev/null 2>&1").c_str()) == 0;
}


TEST(SvgText, IsEscapedForXml) {
  EXPECT_EQ(xml_text("a & b < c > d \"e\" 'f'"),
            "a &amp; b &lt; c &gt; d &quot;e&quot; &apos;f&apos;");
  EXPECT_EQ(xml_text(std::string("bell\a, nul\0, ff\f, tab\t", 22)), "bell, nul, ff, tab\t");
  EXPECT_EQ(xml_text("\xCE\xBB = 2 m"), "\xCE\xBB = 2 m");  // UTF-8 kept
  EXPECT_EQ(xml_text("dish \xE2\x88\x85 \xF0\x9F\x93\xA1!"), "dish \xE2\x88\x85 \xF0\x9F\x93\xA1!");
  EXPECT_EQ(xml_text("caf\xE9 \xC0\xAF \xED\xA0\x80 \xEF\xBF\xBE!"), "caf   !");  // not UTF-8, or not XML
  // Only U+FFFE and U+FFFF of the three-byte forms ending in BE or BF are
  // not XML: the bitcoin sign U+20BF, U+FFBE (a halfwidth letter) and
  // U+EFBF stay.
  EXPECT_EQ(xml_text("\xE2\x82\xBF \xEF\xBE\xBE \xEE\xBE\xBF \xEF\xBF\xBF."),
            "\xE2\x82\xBF \xEF\xBE\xBE \xEE\xBE\xBF .");
}

/// Every kind of page that the programs write, drawn onto `p`.
void draw_sample(page& p, int kind, const std::string& title) {
  grid e_power, h_power, e_error = {}, h_error = {};
  for (int i = 0; i < GRID_SIZE; ++i) {
    const double c = std::cos(i * PI / 180);
    e_power[i] = std::max(std::pow(std::max(c, 0.0), 2.5), 1e-3);
    h_power[i] = std::max(std::pow(std::max(c, 0.0), 1.5), 1e-3);
    if (i <= 100) {
      e_error[i] = 0.6 * (1 - c);
      h_error[i] = -0.4 * (1 - c);
    }
  }
  const graph_style style{kind != 0, kind == 2};
  draw_page_header(p, title, 20, 1.5);
  draw_pattern_plot(p, e_power, h_power, style);
  draw_phase_plot(p, e_error, h_error, style);
  draw_phase_center_label(p, -0.2, kind == 1 ? 'P' : 'E');
  if (kind == 1) {
    double shift[SWEEP_SIZE], efficiency[SWEEP_SIZE];
    for (int s = 0; s < SWEEP_SIZE; ++s) {
      shift[s] = (2 * s * 0.01 - 1) * 3;
      efficiency[s] = 0.8 * std::exp(-shift[s] * shift[s]);
    }
    draw_displacement_graph(p, shift, efficiency, 0.433, 3, style);
  } else {
    double fd[HALF_ANGLE_SIZE] = {}, with[HALF_ANGLE_SIZE] = {}, without[HALF_ANGLE_SIZE] = {},
           illum[HALF_ANGLE_SIZE] = {}, spill[HALF_ANGLE_SIZE] = {}, block[HALF_ANGLE_SIZE] = {};
    for (int k = 20; k <= 90; ++k) {
      fd[k] = 1 / (4 * std::tan(k * PI / 360));
      spill[k] = 1 - std::pow(std::cos(k * PI / 180), 3);
      illum[k] = 1 - 0.3 * std::pow(k / 90.0, 2);
      block[k] = 0.98;
      without[k] = spill[k] * illum[k] * block[k];
      with[k] = 0.97 * without[k];
    }
    draw_efficiency_graph(p, {fd, with, without, illum, spill, block}, style);
  }
}

/// Writes the EPS and the SVG of a sample page into `dir`.
void write_sample(const temp_dir& dir, const std::string& name, int kind,
                  const std::string& title) {
  std::ostringstream eps;
  eps_page e(eps);
  e.begin_document(title);
  draw_sample(e, kind, title);
  e.end_document();
  e.finish();
  dir.write(name + ".eps", eps.str());
  svg_page s(title);
  draw_sample(s, kind, title);
  dir.write(name + ".svg", s.text());
}

/// What may differ between the renderers: letters and antialiasing.
constexpr double SAME_SHARE = 0.005;
constexpr int SAME_TILE = 75;
constexpr int RADIUS = 3;

class SvgPage : public ::testing::TestWithParam<int> {};

// The curves' dashes and colours in the SVG are the EPS page's.
TEST(SvgPageText, HasTheDashesAndColoursOfTheCurves) {
  svg_page page("Dashes");
  draw_sample(page, 2, "Dashes");
  const std::string svg = page.text();
  for (const char* dash : {"stroke-dasharray=\"3 3\"", "stroke-dasharray=\"8 7\"",
                           "stroke-dasharray=\"2 2\"", "stroke-dasharray=\"6 3 2 3\""}) {
    EXPECT_NE(svg.find(dash), std::string::npos) << dash;
  }
  for (const char* colour : {"stroke=\"rgb(255,0,0)\"", "stroke=\"rgb(0,255,0)\"",
                             "stroke=\"rgb(0,0,255)\"", "stroke=\"rgb(255,128,128)\""}) {
    EXPECT_NE(svg.find(colour), std::string::npos) << colour;
  }
  EXPECT_EQ(svg.find("stroke-dasharray=\"2 2 0\""), std::string::npos);
}

// The document that finishing the page gives is the one its text gives: a
// title escaped in its head, one end after the drawings.
TEST(SvgPageText, FinishingGivesTheWholeDocument) {
  svg_page page("A <b> & c");
  draw_sample(page, 1, "A <b> & c");
  const std::string text = page.text();
  EXPECT_EQ(page.finish(), text);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n", 0), 0u);
  EXPECT_NE(text.find("<title>A &lt;b&gt; &amp; c</title>"), std::string::npos);
  EXPECT_EQ(text.find("</svg>"), text.size() - 7);
}

/// A page that shows a text where the drawings below start, in `red` or
/// black, the text left open when `open`.
void start_page(svg_page& p, bool red, bool open) {
  p.color(red ? 1 : 0, 0, 0, true, "");
  p.move_to({10, 10});
  p.show("before", "", "");
  if (!open) {  // the text closed, nothing else changed
    p.gsave();
    p.grestore();
  }
}

/// A drawing that saves a state and leaves it saved, shows a text and draws
/// a line: what a frame does before its curves.
void frame_like(page& p) {
  p.show(" more", "", "");
  p.gsave();
  p.translate(5, 5);
  p.move_to({0, 0});
  p.line_to({30, 40}, true);
  p.move_to({1, 2});
  p.show("inside", "", "");
}

/// The rest of the page after it: restores the state the drawing saved.
void after(page& p) {
  p.grestore();
  p.move_to({50, 50});
  p.line_to({60, 70}, true);
  p.show("after", "", "");
}

TEST(SvgKeptPiece, WritesWhatTheDrawingWouldFromTheSameStateOnly) {
  struct state_case {
    bool first_red, first_open, then_red, then_open;
  };
  for (const state_case c : {state_case{false, false, false, false},
                             state_case{false, false, true, false},
                             state_case{true, true, true, true},
                             state_case{false, true, false, false},
                             state_case{false, false, false, true}}) {
    svg_page::kept_piece piece;
    svg_page first("t");
    start_page(first, c.first_red, c.first_open);
    first.draw_kept(piece, frame_like);
    after(first);
    // The second page through the piece, beside the same page drawn plainly.
    svg_page kept("t"), plain("t");
    start_page(kept, c.then_red, c.then_open);
    start_page(plain, c.then_red, c.then_open);
    kept.draw_kept(piece, frame_like);
    frame_like(plain);
    after(kept);
    after(plain);
    EXPECT_EQ(kept.text(), plain.text())
        << c.first_red << c.first_open << " then " << c.then_red << c.then_open;
  }
}

TEST_P(SvgPage, IsTheEpsPageInEveryColourMode) {
  REQUIRE_TOOL(have_renderers() && have_command("xmllint"), "gs, rsvg-convert, pngtopnm or xmllint");
  temp_dir dir;
  // A title that XML must escape (the EPS page shows the same letters).
  write_sample(dir, "page", GetParam(), "A feed & its <title> \"A/2\" 'q'");
  ASSERT_TRUE(well_formed(dir.path("page.svg")));
  const std::string svg = read_file(dir.path("page.svg"));
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"30 72 550 670\""), std::string::npos);
  const picture eps = render_eps(dir.path("page.eps"));
  const picture rendered = render_svg(dir.path("page.svg"));
  ASSERT_GT(eps.width, 0);
  ASSERT_GT(rendered.width, 0);
  const page_difference d = compare_pictures(eps, rendered, RADIUS);
  std::cout << "unmatched share " << d.share << ", worst square " << d.worst_tile << "\n";
  EXPECT_LT(d.share, SAME_SHARE);
  EXPECT_LT(d.worst_tile, SAME_TILE);
}

INSTANTIATE_TEST_SUITE_P(Modes, SvgPage, ::testing::Values(0, 1, 2));

/// A page drawing `draw_sample` but leaving out, or moving, the first curve
/// of the lower graph: the comparison must see it.
class altered_page : public svg_page {
 public:
  altered_page(const std::string& title, bool moved) : svg_page(title), moved_(moved) {}
  void comment(const char* text) override {
    if (std::string(text) == "%start drawing efficiency graph") in_graph_ = true;
  }
  void gsave() override {
    if (in_graph_) ++depth_;
    svg_page::gsave();
  }
  void move_to(plot_point p) override {
    if (altering()) p.y += 8;
    svg_page::move_to(p);
  }
  void line_to(plot_point p, bool stroke_now) override {
    if (altering()) p.y += 8;
    svg_page::line_to(p, stroke_now);
  }
  void stroke() override {
    if (altering()) {
      if (!moved_) {
        svg_page::move_to({0, 0});  // the path is dropped
      }
      if (moved_) svg_page::stroke();
      done_ = true;
      return;
    }
    svg_page::stroke();
  }

 private:
  /// Inside the first curve's gsave of the efficiency graph (the third).
  bool altering() const { return in_graph_ && depth_ == 3 && !done_; }
  bool moved_;
  bool in_graph_ = false;
  int depth_ = 0;
  bool done_ = false;
};

/// A page drawing `draw_sample` with the E-plane's phase curve in black.
class recoloured_page : public svg_page {
 public:
  using svg_page::svg_page;
  void comment(const char* text) override { in_phase_e_ = std::string(text) == "%start E-plane phase data curve"; }
  void color(double r, double g, double b, bool on, const char* eps) override {
    if (in_phase_e_) r = g = b = 0;
    svg_page::color(r, g, b, on, eps);
  }

 private:
  bool in_phase_e_ = false;
};

TEST(SvgPageComparison, SeesACurveInAnotherColour) {
  REQUIRE_TOOL(have_renderers(), "gs, rsvg-convert or pngtopnm");
  temp_dir dir;
  write_sample(dir, "page", 2, "Sample");
  recoloured_page recoloured("Sample");
  draw_sample(recoloured, 2, "Sample");
  dir.write("recoloured.svg", recoloured.text());
  const page_difference d =
      compare_pictures(render_eps(dir.path("page.eps")), render_svg(dir.path("recoloured.svg")), RADIUS);
  std::cout << "recoloured: unmatched share " << d.share << ", worst square " << d.worst_tile << "\n";
  EXPECT_GE(d.worst_tile, SAME_TILE);
}

TEST(SvgPageComparison, SeesACurveLeftOutOrMoved) {
  REQUIRE_TOOL(have_renderers(), "gs, rsvg-convert or pngtopnm");
  temp_dir dir;
  write_sample(dir, "page", 2, "Sample");
  const picture eps = render_eps(dir.path("page.eps"));
  for (bool moved : {false, true}) {
    altered_page altered("Sample", moved);
    draw_sample(altered, 2, "Sample");
    dir.write("altered.svg", altered.text());
    const page_difference d = compare_pictures(eps, render_svg(dir.path("altered.svg")), RADIUS);
    std::cout << (moved ? "moved" : "left out") << ": unmatched share " << d.share
              << ", worst square " << d.worst_tile << "\n";
    EXPECT_GE(d.worst_tile, SAME_TILE) << (moved ? "moved" : "left out");
  }
}

TEST(SvgPages, BesideEachEpsPageOfARun) {
  REQUIRE_TOOL(have_renderers() && have_command("xmllint"), "gs, rsvg-convert, pngtopnm or xmllint");
  temp_dir dir;
  dir.write("e.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/e_plane.txt"));
  dir.write("h.txt", read_file(std::string(PARABEFF_EXAMPLES) + "/h_plane.txt"));
  const std::string answers = read_file(std::string(PARABEFF_EXAMPLES) + "/answers.txt");
  const run_result with = run_program(dir, {"e.txt", "--svg", "h.txt", "example.eps"}, answers);
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(with.err, "3 files specified \n");  // --svg is not counted
  const std::string eps_with = read_file(dir.path("example.eps"));
  // Without --svg: the same console text and the same EPS pages.
  const run_result without = run_program(dir, {"e.txt", "h.txt", "example.eps"}, answers);
  EXPECT_EQ(with.out, without.out);
  EXPECT_EQ(read_file(dir.path("example.eps")), eps_with);
  for (const char* name : {"example", "sweep"}) {
    ASSERT_TRUE(file_exists(dir.path(std::string(name) + ".svg"))) << name;
    EXPECT_TRUE(well_formed(dir.path(std::string(name) + ".svg"))) << name;
    const page_difference d = compare_pictures(render_eps(dir.path(std::string(name) + ".eps")),
                                               render_svg(dir.path(std::string(name) + ".svg")),
                                               RADIUS);
    EXPECT_LT(d.share, SAME_SHARE) << name;
    EXPECT_LT(d.worst_tile, SAME_TILE) << name;
  }
}

// A browser shows the page as librsvg does: the same curves in the same
// places.
TEST(SvgPages, OpenInHeadlessChromium) {
  REQUIRE_TOOL(have_renderers() && !chromium_path().empty(), "chromium, rsvg-convert or pngtopnm");
  temp_dir dir;
  write_sample(dir, "page", 1, "In a browser");
  // 550 by 670 points at 96 pixels an inch.
  const picture browser = chromium_screenshot(dir.path("page.svg"), 734, 894);
  const picture reference = render_svg(dir.path("page.svg"), 734, 894);
  // What Chromium said, in the test's output when the picture is not right.
  const std::string said = read_file(dir.path("page.svg.chromium.txt"));
  SCOPED_TRACE("Chromium said:\n" + said);
  ASSERT_GT(browser.width, 0);
  const page_difference d = compare_pictures(browser, reference, RADIUS);
  std::cout << "unmatched share " << d.share << ", worst square " << d.worst_tile << "\n";
  EXPECT_LT(d.share, SAME_SHARE);
  EXPECT_LT(d.worst_tile, SAME_TILE);
  // The red sweep curve is there.
  long red = 0;
  for (int y = 0; y < browser.height; ++y) {
    for (int x = 0; x < browser.width; ++x) {
      const unsigned char* p = &browser.rgb[(static_cast<size_t>(y) * browser.width + x) * 3];
      red += p[0] > 200 && p[1] < 80 && p[2] < 80;
    }
  }
  EXPECT_GT(red, 1000);
}

}  // namespace
