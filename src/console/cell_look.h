// How an attribute byte looks on a display: the PC colours of a cell on a
// colour display, or the video effects of a monochrome adapter, and the
// 256-colour palette that terminals and imported text speak of.
#pragma once

#include <cstdint>

#include "console/pc_palette.h"

namespace slidaroo {

enum class ColourDepth {
  Monochrome,  // no colours: normal, bright, underlined, reverse video
  Ansi16,      // SGR 30-37 / 90-97 on 40-47
  Palette256,  // SGR 38;5 / 48;5 with indices 16-255
  TrueColour,  // SGR 38;2 / 48;2
};

// The rendition of one cell.
struct Pen {
  std::uint8_t foreground = 7;  // PC colour 0-15 (colour depths only)
  std::uint8_t background = 0;  // PC colour 0-7 (colour depths only)
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  // The display's own default colours and no effects.
  bool terminalDefault = false;
  bool operator==(const Pen&) const = default;
};

// What one cell shows: the byte whose glyph is drawn, and how.
struct CellLook {
  std::uint8_t glyph = 0x20;
  Pen pen;
  bool operator==(const CellLook&) const = default;
};

// The look of a cell with this character and attribute. A blinking cell in its
// hidden phase shows a blank over its background. On a monochrome display
// (a AND 0x77) = 0 shows blanks only, 0x70 is reverse video, a foreground of 1
// underlines, bit 3 brightens visible text.
CellLook LookOf(std::uint8_t character, std::uint8_t attribute, ColourDepth depth, bool blinkVisible);

// The colour of an index of the 256-colour palette: 0-15 as the PC colours
// they stand for (the ANSI order), 16-255 the cube and grey ramp as xterm
// defines them.
Rgb PaletteColour256(int index);

// The PC colour (0-7) of an ANSI colour number (0-7). The PC counts blue,
// green, red and ANSI red, green, blue, so the same table also goes back.
std::uint8_t PcOfAnsi(int ansi);

// The squared distance of two colours in RGB space.
int ColourDistance(Rgb a, Rgb b);

// The index among 16-255 of the 256-colour palette (6x6x6 cube and grey ramp)
// nearest to this colour.
int Nearest256(Rgb colour);

// The index among 16-255 nearest to PC colour 0-15 (Nearest256 of its
// palette colour, worked out once).
int PcColour256(int colour);

}  // namespace slidaroo
