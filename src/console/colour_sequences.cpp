/*
 * Turns PC text attributes into the SGR escape sequences of a terminal, at four colour depths.
 * LookOf reduces a character and its attribute to a glyph and a Pen; PenChange compares two pens
 * and writes the codes that lead from one to the other, with ColourPart spelling the colours. For
 * 256-colour output, Nearest256 matches the PC palette against PaletteColour256, and the sixteen
 * answers are kept after the first use.
 */
#include "console/colour_sequences.h"

#include <array>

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
  // Swapping the red and blue bits is its own inverse, so the PC-to-ANSI table also serves here
  // from ANSI to PC: index 9 becomes 4 + 8 = 12.
  if (index < 16) return kPcPalette[static_cast<std::size_t>(kAnsiOfPc[static_cast<std::size_t>(index & 7)] + (index & 8))];
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = index - 16;
  // The cube index is 36 * red + 6 * green + blue: 110 gives i = 94, steps 2, 3 and 4, so levels
  // 135, 175 and 215.
  return {static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i / 36)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i / 6 % 6)]),
          static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(i % 6)])};
}

// The squared distance is enough for comparing, and its maximum, 3 * 255 * 255 = 195075, fits an
// int.
int ColourDistance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

std::uint8_t PcOfAnsi(int ansi) { return static_cast<std::uint8_t>(kAnsiOfPc[static_cast<std::size_t>(ansi & 7)]); }

namespace {

// Computed once, because each entry costs a search through 240 palette colours.
const std::array<int, 16>& PcColours256() {
  static const std::array<int, 16> table = [] {
    std::array<int, 16> t{};
    for (std::size_t c = 0; c < 16; ++c) t[c] = Nearest256(kPcPalette[c]);
    return t;
  }();
  return table;
}

std::string ColourPart(bool foreground, std::uint8_t colour, ColourDepth depth) {
  const Rgb rgb = kPcPalette[colour & 15];
  switch (depth) {
    case ColourDepth::TrueColour:
      return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb.r) + ";" + std::to_string(rgb.g) +
             ";" + std::to_string(rgb.b);
    case ColourDepth::Palette256:
      return std::string(foreground ? "38;5;" : "48;5;") + std::to_string(PcColours256()[colour & 15]);
    case ColourDepth::Ansi16: {
      // PC colour 9 has ANSI number 4 and the intensity bit, so it gives 94 as foreground. A
      // background drops that bit and stays within 40-47.
      const int ansi = kAnsiOfPc[colour & 7];
      if (!foreground) return std::to_string(40 + ansi);
      return std::to_string((colour & 8 ? 90 : 30) + ansi);
    }
    case ColourDepth::Monochrome:
      break;
  }
  return {};
}

void Add(std::string& parts, const std::string& part) {
  // An empty part must leave no stray semicolon: a terminal reads an empty SGR parameter as 0,
  // which resets everything.
  if (part.empty()) return;
  if (!parts.empty()) parts += ';';
  parts += part;
}

// Everything `to` sets, from the state after SGR 0.
std::string FullParts(const Pen& to, ColourDepth depth) {
  std::string parts;
  // SGR 0 already is the terminal's default, so nothing needs adding.
  if (to.terminalDefault) return parts;
  if (to.bold) Add(parts, "1");
  if (to.underline) Add(parts, "4");
  if (to.reverse) Add(parts, "7");
  Add(parts, ColourPart(true, to.foreground, depth));
  Add(parts, ColourPart(false, to.background, depth));
  return parts;
}

}  // namespace

CellLook LookOf(std::uint8_t character, std::uint8_t attribute, ColourDepth depth, bool blinkVisible) {
  CellLook look;
  look.glyph = character;
  // Bit 7 is blink, shown by swapping the glyph for a blank while blinkVisible is false; no SGR
  // blink code is used.
  const bool hidden = (attribute & 0x80) && !blinkVisible;
  if (depth != ColourDepth::Monochrome) {
    look.pen.foreground = attribute & 15;
    look.pen.background = (attribute >> 4) & 7;
    if (hidden) look.glyph = kBlank;
    return look;
  }
  // Leaves out intensity and blink, so 0x08 and 0x80 count as blank just like 0x00.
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
    // An underline would still show beneath a blank.
    look.pen.underline = false;
    look.pen.bold = false;
  }
  return look;
}

// Starts at 16 because terminals commonly let users redefine the first sixteen colours. On a tie
// the lowest index stays, as the comparison is strict.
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

std::string PenChange(const std::optional<Pen>& from, const Pen& to, ColourDepth depth) {
  if (from && *from == to) return {};
  std::string parts;
  // With no known earlier pen, or on the way back to the default colours, a reset comes first and
  // the pen is built up from there.
  if (!from || (!from->terminalDefault && to.terminalDefault)) {
    parts = "0";
    Add(parts, FullParts(to, depth));
  } else if (from->terminalDefault) {
    parts = FullParts(to, depth);
  } else {
    // Only differences are sent: from colour 7 to 15 on the same background, Ansi16 gives just
    // "97" between the escape and the "m".
    if (from->bold != to.bold) Add(parts, to.bold ? "1" : "22");
    if (from->underline != to.underline) Add(parts, to.underline ? "4" : "24");
    if (from->reverse != to.reverse) Add(parts, to.reverse ? "7" : "27");
    if (from->foreground != to.foreground) Add(parts, ColourPart(true, to.foreground, depth));
    if (from->background != to.background) Add(parts, ColourPart(false, to.background, depth));
  }
  // Pens that differ only in colour yield no parts in Monochrome; without this test, the bare
  // sequence would act as a reset.
  if (parts.empty()) return {};
  return "\x1b[" + parts + "m";
}

}  // namespace slidaroo
