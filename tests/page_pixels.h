// Rendering a page's EPS with Ghostscript and its SVG with librsvg, and
// comparing the two pictures.
#ifndef PARABEFF_TESTS_PAGE_PIXELS_H_
#define PARABEFF_TESTS_PAGE_PIXELS_H_

#include <string>
#include <vector>

/// An RGB picture, row by row from the top.
struct picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool ink(int x, int y) const;  ///< not near white
  /// The colour of a pixel as the pages use them: 0 paper or a blend
  /// (antialiased edges), 1 black, 2 red, 3 green, 4 blue, 5 pink.
  int colour(int x, int y) const;
};

/// True when gs, rsvg-convert and pngtopnm are on the PATH.
bool have_renderers();

/// The EPS page rendered by Ghostscript (cropped to its bounding box) and
/// the SVG page by rsvg-convert, both at 2 pixels a point; an empty picture
/// when a renderer fails.
picture render_eps(const std::string& eps_path);
picture render_svg(const std::string& svg_path, int width = 1100, int height = 1340);

/// "" when everything `svg_path` draws lies inside its viewBox; else where
/// the ink outside lies (the page rendered with room round its box).
std::string svg_ink_outside(const std::string& svg_path);

/// The path of Chromium (chromium or chromium-browser on the PATH), or "".
std::string chromium_path();
/// A screenshot of `svg_path` opened in headless Chromium in a window of
/// `width` by `height` pixels; an empty picture when it fails.
picture chromium_screenshot(const std::string& svg_path, int width, int height);

/// Side of the squares in which unmatched ink is counted, pixels.
constexpr int TILE = 32;

/// How far two pictures of one page differ. A pixel of one page's colours
/// with no pixel of the same colour in the other within `radius` pixels is
/// unmatched: `share` is the larger of the
/// two unmatched shares of all ink, `worst_tile` the most unmatched pixels
/// (of both pictures) in one TILE by TILE square. Where only antialiasing
/// and the shapes of letters differ, both stay small: unmatched ink is
/// thin and spread out; a curve left out or moved puts a whole width of
/// line into the squares it crosses.
struct page_difference {
  double share = 0;
  int worst_tile = 0;
};
page_difference compare_pictures(const picture& a, const picture& b, int radius);

#endif  // PARABEFF_TESTS_PAGE_PIXELS_H_
