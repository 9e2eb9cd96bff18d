#include "console/cell_look.h"

#include <array>
#include <cstddef>

namespace slidaroo {

namespace {

constexpr std::uint8_t kBlank = 0x20;

// The ANSI colour number (0-7) of each of the eight low PC colours: the PC
// counts blue, green, red; ANSI counts red, green, blue.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The levels of the 6x6x6 colour cube (indices 16-231) and of the grey ramp
// (indices 232-255), as xterm defines them.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

}  // namespace

Rgb PaletteColour256(int index) {
  if (index < 16) return kPcPalette[static_cast<std::size_t>(kAnsiOfPc[static_cast<std::size_t>(index & 7)] + (index & 8))];
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i / 36)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i / 6 % 6)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i % 6)])};
}

int ColourDistance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

std::uint8_t PcOfAnsi(int ansi) { return static_cast<std::uint8_t>(kAnsiOfPc[static_cast<std::size_t>(ansi & 7)]); }

CellLook LookOf(std::uint8_t character, std::uint8_t attribute, ColourDepth depth, bool blinkVisible) {
  CellLook look;
  look.glyph = character;
  const bool hidden = (attribute & 0x80) && !blinkVisible;
  if (depth != ColourDepth::Monochrome) {
    look.pen.foreground = attribute & 15;
    look.pen.background = (attribute >> 4) & 7;
    if (hidden) look.glyph = kBlank;
    return look;
  }
  const int shape = attribute & 0x77;
  if (shape == 0x00) {  // nothing but blanks
    look.glyph = kBlank;
    return look;
  }
  if (shape == 0x70) {
    look.pen.reverse = true;
  } else if ((attribute & 7) == 1) {
    look.pen.underline = true;
  }
  look.pen.bold = (attribute & 0x08) != 0;
  if (hidden) {
    // Nothing of the text shows; a reverse-video background stays.
    look.glyph = kBlank;
    look.pen.underline = false;
    look.pen.bold = false;
  }
  return look;
}

int Nearest256(Rgb colour) {
  int best = 16, bestDistance = ColourDistance(colour, PaletteColour256(16));
  for (int i = 17; i < 256; ++i) {
    const int d = ColourDistance(colour, PaletteColour256(i));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int PcColour256(int colour) {
  static const std::array<int, 16> table = [] {
    std::array<int, 16> t{};
    for (std::size_t c = 0; c < 16; ++c) t[c] = Nearest256(kPcPalette[c]);
    return t;
  }();
  return table[static_cast<std::size_t>(colour & 15)];
}

}  // namespace slidaroo
