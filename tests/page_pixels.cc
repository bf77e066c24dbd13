/*
 * Turns a page, EPS or SVG, into an RGB picture by running external renderers through the shell,
 * and measures pictures pixel by pixel. Each renderer writes its output beside the input file,
 * under the input's name plus a suffix; PNG output passes through pngtopnm, so every picture is
 * finally read as a binary PPM. A failing step gives a default picture of size 0 by 0, which the
 * comparison and the viewBox check both treat as failure.
 */
#include "page_pixels.h"

#include <filesystem>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

/// The next number of a PPM header, past blanks and "#" comment lines.
bool header_number(std::istream& in, int& value) {
  // Loops because several comment lines may follow one another; at the end of the input the peek
  // is not '#', and the extraction below fails.
  for (;;) {
    in >> std::ws;
    if (in.peek() != '#') break;
    std::string comment;
    std::getline(in, comment);
  }
  return static_cast<bool>(in >> value);
}

/// Reads a binary PPM (P6, maxval 255).
picture read_ppm(const std::string& path) {
  picture p;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  if (!(in >> magic) || magic != "P6" || !header_number(in, p.width) ||
      !header_number(in, p.height) || !header_number(in, maxval) || maxval != 255) {
    return picture();
  }
  // Exactly one byte separates maxval from the pixels. Skipping all blanks here would also swallow
  // leading pixel bytes that happen to equal a blank.
  in.get();
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  // A file shorter than its header promises sets the fail bit, so a half-filled picture is never
  // returned.
  if (!in) return picture();
  return p;
}

int run(const std::string& command) { return std::system(command.c_str()); }

/// A PNG file as a picture, through pngtopnm.
picture read_png(const std::string& png) {
  const std::string ppm = png + ".ppm";
  if (run("pngtopnm '" + png + "' > '" + ppm + "' 2> /dev/null") != 0) return picture();
  return read_ppm(ppm);
}

}  // namespace

// One dark channel is enough: pure red (255, 0, 0) is ink through its green and blue. The caller
// keeps x and y inside the picture.
bool picture::ink(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return rgb[i] < 160 || rgb[i + 1] < 160 || rgb[i + 2] < 160;
}

// The ranges leave gaps on purpose for blends: grey (128, 128, 128) is ink() but gives 0 here.
// Pink needs green and blue less than 40 apart, so (255, 150, 150) gives 5 and (255, 180, 100)
// gives 0.
int picture::colour(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
  if (r < 110 && g < 110 && b < 110) return 1;
  if (r > 180 && g < 90 && b < 90) return 2;
  if (g > 180 && r < 90 && b < 90) return 3;
  if (b > 180 && r < 90 && g < 90) return 4;
  if (r > 200 && g > 90 && g < 190 && b > 90 && b < 190 && g - b < 40 && b - g < 40) return 5;
  return 0;
}

bool have_renderers() {
  return run("command -v gs > /dev/null 2>&1 && command -v rsvg-convert > /dev/null 2>&1 && "
             "command -v pngtopnm > /dev/null 2>&1") == 0;
}

picture render_eps(const std::string& eps_path) {
  const std::string ppm = eps_path + ".ppm";
  // 144 dots an inch over 72 points an inch gives the 2 pixels a point.
  if (run("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r144 "
          "-dTextAlphaBits=4 -dGraphicsAlphaBits=4 -sOutputFile='" + ppm + "' '" + eps_path +
          "' > /dev/null 2>&1") != 0) {
    return picture();
  }
  return read_ppm(ppm);
}

picture render_svg(const std::string& svg_path, int width, int height) {
  const std::string png = svg_path + ".png";
  // PPM has no transparency, so the paper has to be painted white before the conversion.
  if (run("rsvg-convert -w " + std::to_string(width) + " -h " + std::to_string(height) +
          " -b white -o '" + png + "' '" + svg_path + "' > /dev/null 2>&1") != 0) {
    return picture();
  }
  return read_png(png);
}

std::string chromium_path() {
  // The result is the bare command name, which the shell looks up again when it is run.
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (run(std::string("command -v ") + name + " > /dev/null 2>&1") == 0) return name;
  }
  return "";
}

picture chromium_screenshot(const std::string& svg_path, int width, int height) {
  const std::string png = svg_path + ".chromium.png", profile = svg_path + ".profile";
  // Without a sandbox only where it cannot start with one: as root.
  const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
  // The screenshot is taken when the document has loaded, which is not when
  // its first frame has been drawn: on a busy machine the frame can come
  // later, and the picture is empty. With every compositor stage run before
  // a frame is drawn, and the capture held back until the page's (virtual)
  // time has run on with nothing left to do, the picture is the drawn page.
  // Chromium's temporary files go beside the profile (TMPDIR).
  const std::string folder = std::filesystem::path(svg_path).parent_path().string();
  if (run("TMPDIR='" + folder + "' " + chromium_path() + " --headless" + sandbox +
          " --run-all-compositor-stages-before-draw --virtual-time-budget=5000" +
          " --disable-gpu --disable-quic --no-first-run --disable-background-networking"
          " --disable-component-update --disable-sync --user-data-dir='" + profile +
          "' --window-size=" + std::to_string(width) + "," + std::to_string(height) +
          " --screenshot='" + png + "' 'file://" + svg_path + "' > '" + svg_path +
          ".chromium.txt' 2>&1") != 0) {
    return picture();
  }
  return read_png(png);
}

page_difference compare_pictures(const picture& a, const picture& b, int radius) {
  page_difference difference;
  // The width test also catches two failed renderings, whose equal sizes of 0 would otherwise
  // match.
  if (a.width != b.width || a.height != b.height || a.width == 0) {
    difference.share = 1;
    difference.worst_tile = TILE * TILE;
    return difference;
  }
  // Rounded up so that a partial square at the edge counts: a width of 1100 gives 35 columns, the
  // last 12 pixels wide.
  const int tiles_x = (a.width + TILE - 1) / TILE, tiles_y = (a.height + TILE - 1) / TILE;
  std::vector<int> tiles(static_cast<size_t>(tiles_x) * tiles_y, 0);
  // Gives the unmatched share of one picture's ink and, as a side effect, adds those pixels to
  // `tiles`, which both directions share.
  auto share = [&](const picture& from, const picture& to) {
    long ink = 0, alone = 0;
    for (int y = 0; y < from.height; ++y) {
      for (int x = 0; x < from.width; ++x) {
        const int colour = from.colour(x, y);
        if (colour == 0) continue;
        ++ink;
        bool near = false;
        for (int dy = -radius; dy <= radius && !near; ++dy) {
          for (int dx = -radius; dx <= radius && !near; ++dx) {
            const int u = x + dx, v = y + dy;
            // The bounds come first, since colour() does not check them.
            near = u >= 0 && v >= 0 && u < to.width && v < to.height && to.colour(u, v) == colour;
          }
        }
        if (!near) {
          ++alone;
          ++tiles[static_cast<size_t>(y / TILE) * tiles_x + x / TILE];
        }
      }
    }
    // A picture without ink counts as wholly unmatched, so a blank page cannot pass as a good
    // match.
    return ink == 0 ? 1.0 : static_cast<double>(alone) / ink;
  };
  // Both directions are needed: a curve only in `b` goes unnoticed when starting from `a`'s ink.
  const double ab = share(a, b), ba = share(b, a);
  difference.share = ab > ba ? ab : ba;
  for (int count : tiles) difference.worst_tile = count > difference.worst_tile ? count : difference.worst_tile;
  return difference;
}

std::string svg_ink_outside(const std::string& svg_path) {
  std::ifstream in(svg_path);
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  const std::string key = "viewBox=\"";
  const std::string::size_type at = text.find(key);
  const std::string::size_type svg = text.find("<svg ");
  if (at == std::string::npos || svg == std::string::npos) return "no viewBox";
  double box[4];
  // Reading the fourth number stops at the closing quote. The numbers must be parted by blanks; a
  // comma makes the viewBox unreadable.
  std::istringstream numbers(text.substr(at + key.size()));
  if (!(numbers >> box[0] >> box[1] >> box[2] >> box[3])) return "an unreadable viewBox";
  // The same page with room round its box: whatever is drawn outside the
  // box then shows there.
  constexpr int MARGIN = 150;
  // Size and viewBox of the new tag agree, so one pixel is one page unit: a box 595.28 wide gives
  // 595 + 300 = 895.
  const int width = static_cast<int>(box[2]) + 2 * MARGIN;
  const int height = static_cast<int>(box[3]) + 2 * MARGIN;
  std::ostringstream opened;
  opened << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width
         << "\" height=\"" << height << "\" viewBox=\"" << box[0] - MARGIN << " "
         << box[1] - MARGIN << " " << width << " " << height << "\"";
  // The old tag is replaced up to its '>', which stays and closes the new one; its other
  // attributes are dropped.
  const std::string::size_type end = text.find('>', svg);
  text.replace(svg, end - svg, opened.str());
  const std::string wide = svg_path + ".wide.svg";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // rendered.
  std::ofstream(wide) << text;
  const picture p = render_svg(wide, width, height);
  if (p.width != width || p.height != height) return "rsvg-convert failed";
  // The extremes start reversed, so the first pixel found outside sets all four.
  int outside = 0, left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!p.ink(x, y)) continue;
      // One pixel of slack on each side: for a box 100 wide, columns 149 to 250 pass, while the
      // box itself covers 150 to 249.
      const bool in_box = x >= MARGIN - 1 && x <= MARGIN + box[2] && y >= MARGIN - 1 &&
                          y <= MARGIN + box[3];
      if (in_box) continue;
      ++outside;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (outside == 0) return "";
  std::ostringstream said;
  // Takes the margin off and adds the box's origin: column 100 with an origin of 0 is reported as
  // -50.
  said << outside << " pixels of ink outside the viewBox, from (" << left - MARGIN + box[0]
       << ", " << top - MARGIN + box[1] << ") to (" << right - MARGIN + box[0] << ", "
       << bottom - MARGIN + box[1] << ") in the page's units";
  return said.str();
}
