#include "terminal/colour_sequences.h"

#include <array>
#include <cstddef>

namespace slidaroo {

namespace {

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
      const int ansi = PcOfAnsi(colour & 7);  // the table is its own inverse
      if (!foreground) return std::to_string(40 + ansi);
      return std::to_string((colour & 8 ? 90 : 30) + ansi);
    }
    case ColourDepth::Monochrome:
      break;
  }
  return {};
}

void Add(std::string& parts, const std::string& part) {
  if (part.empty()) return;
  if (!parts.empty()) parts += ';';
  parts += part;
}

// Everything `to` sets, from the state after SGR 0.
std::string FullParts(const Pen& to, ColourDepth depth) {
  std::string parts;
  if (to.terminalDefault) return parts;
  if (to.bold) Add(parts, "1");
  if (to.underline) Add(parts, "4");
  if (to.reverse) Add(parts, "7");
  Add(parts, ColourPart(true, to.foreground, depth));
  Add(parts, ColourPart(false, to.background, depth));
  return parts;
}

}  // namespace

std::string PenChange(const std::optional<Pen>& from, const Pen& to, ColourDepth depth) {
  if (from && *from == to) return {};
  std::string parts;
  if (!from || (!from->terminalDefault && to.terminalDefault)) {
    parts = "0";
    Add(parts, FullParts(to, depth));
  } else if (from->terminalDefault) {
    parts = FullParts(to, depth);
  } else {
    if (from->bold != to.bold) Add(parts, to.bold ? "1" : "22");
    if (from->underline != to.underline) Add(parts, to.underline ? "4" : "24");
    if (from->reverse != to.reverse) Add(parts, to.reverse ? "7" : "27");
    if (from->foreground != to.foreground) Add(parts, ColourPart(true, to.foreground, depth));
    if (from->background != to.background) Add(parts, ColourPart(false, to.background, depth));
  }
  if (parts.empty()) return {};
  return "\x1b[" + parts + "m";
}

}  // namespace slidaroo
