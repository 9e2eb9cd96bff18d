// A scripted full-screen program for the capture tests: it paints three
// screens in turn (a background drawn only by erasing, a header bar that runs
// to the edge by erasing the line, a dialog box), each after a line is typed,
// and keeps the lines it was given. Each screen ends with "Screen n" on the
// last row, in yellow. With the cells each screen must have.
#pragma once

#include <string>

#include "kit/screen_file.h"

namespace slidaroo::testing {

// The program, for /bin/sh. Its arguments: the folder for its files. After
// painting screen n (1-3) it makes "painted-n" there; each line it reads goes
// to "keys.log"; after the third it waits for one more line and ends.
inline std::string PaintingScript() {
  return R"(d="$1"
stty -echo 2>/dev/null
printf '\033[?25l\033[0;44m\033[2J\033[H\033[25;70H\033[1;33mScreen 1\033[0;44m'
: > "$d/painted-1"
IFS= read -r k; printf '%s\n' "$k" >> "$d/keys.log"
printf '\033[1;1H\033[1;37;41m Title\033[K\033[0;44m\033[25;70H\033[1;33mScreen 2\033[0;44m'
: > "$d/painted-2"
IFS= read -r k; printf '%s\n' "$k" >> "$d/keys.log"
printf '\033[9;21H\033[0;30;47m┌──────────────────────────────────────┐'
for r in 10 11 12; do printf '\033[%d;21H│%38s│' "$r" ''; done
printf '\033[13;21H└──────────────────────────────────────┘'
printf '\033[11;23HProceed?\033[0;44m\033[25;70H\033[1;33mScreen 3\033[0;44m'
: > "$d/painted-3"
IFS= read -r k; printf '%s\n' "$k" >> "$d/keys.log"
)";
}

// The cells of screen n (1-3).
inline slidekit::Image PaintedScreen(int n) {
  slidekit::Image image{};
  auto put = [&](int row, int column, std::uint8_t character, std::uint8_t attribute) {
    image[static_cast<std::size_t>(ImageOffset(row, column))] = character;
    image[static_cast<std::size_t>(ImageOffset(row, column)) + 1] = attribute;
  };
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) put(r, c, ' ', 0x17);  // light grey on blue, by erasing
  const std::string marker = "Screen " + std::to_string(n);  // written last: the screen is whole once it shows
  for (std::size_t i = 0; i < marker.size(); ++i) put(24, 69 + static_cast<int>(i), static_cast<std::uint8_t>(marker[i]), 0x1E);
  if (n >= 2) {
    const std::string title = " Title";
    // Bright white on red, and erased to the edge in white on red: erasing
    // keeps the colours, not the bold.
    for (int c = 0; c < 80; ++c)
      put(0, c, c < static_cast<int>(title.size()) ? static_cast<std::uint8_t>(title[static_cast<std::size_t>(c)]) : ' ',
          c < static_cast<int>(title.size()) ? 0x4F : 0x47);
  }
  if (n >= 3) {
    for (int r = 8; r <= 12; ++r)
      for (int c = 20; c <= 59; ++c) {
        const bool top = r == 8, bottom = r == 12, left = c == 20, right = c == 59;
        std::uint8_t ch = ' ';
        if (top || bottom) ch = left ? (top ? 0xDA : 0xC0) : right ? (top ? 0xBF : 0xD9) : 0xC4;
        else if (left || right) ch = 0xB3;
        put(r, c, ch, 0x70);  // black on light grey
      }
    const std::string text = "Proceed?";
    for (std::size_t i = 0; i < text.size(); ++i) put(10, 22 + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), 0x70);
  }
  return image;
}

}  // namespace slidaroo::testing
