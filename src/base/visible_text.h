// Text from a file made safe to show on a terminal.
#ifndef PARABEFF_BASE_VISIBLE_TEXT_H_
#define PARABEFF_BASE_VISIBLE_TEXT_H_

#include <string>
#include <string_view>

/// Appends `text` to `out` with every control character shown as '?': the
/// C0 controls but the tab, DEL, and the C1 controls (U+0080 to U+009F, as
/// UTF-8 or as single bytes), which a terminal would take as commands
/// (ESC starts its escape sequences). Everything else, UTF-8 above U+009F
/// included, is copied as it is.
inline void append_visible(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7f || (c >= 0x80 && c <= 0x9f)) {
      out.push_back('?');
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      out.push_back('?');  // a C1 control in UTF-8: both its bytes
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
}

#endif  // PARABEFF_BASE_VISIBLE_TEXT_H_
