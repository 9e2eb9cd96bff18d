/*
 * Builds the shortest-needed SGR sequence between two pens and appends it to the caller's string.
 * Colour parameters come from tables filled on first use, one per depth, and a small writer joins
 * them with semicolons directly in the output. An unknown or partly undone state starts from a
 * reset; otherwise the differing attributes alone are sent. If nothing was added, the opening
 * bytes are taken back.
 */
#include "terminal/colour_sequences.h"

#include <array>
#include <cstddef>

namespace slidaroo {

namespace {

std::string ColourPart(bool foreground, std::uint8_t colour, ColourDepth depth) {
  const Rgb rgb = kPcPalette[colour & 15];
  switch (depth) {
    case ColourDepth::TrueColour:
      return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb.r) + ";" + std::to_string(rgb.g) +
             ";" + std::to_string(rgb.b);
    case ColourDepth::Palette256:
      return std::string(foreground ? "38;5;" : "48;5;") + std::to_string(PcColour256(colour));
    case ColourDepth::Ansi16: {
      const int ansi = PcOfAnsi(colour & 7);  // the table is its own inverse
      // The 16-colour background has no bright form here, so bit 8 is dropped: backgrounds 4 and
      // 12 give the same parameter.
      if (!foreground) return std::to_string(40 + ansi);
      return std::to_string((colour & 8 ? 90 : 30) + ansi);
    }
    case ColourDepth::Monochrome:
      break;
  }
  return {};
}

// The colour parameters of every PC colour at every depth, made once when
// first asked for: a colour change costs a copy, not a conversion.
struct ColourParts {
  std::array<std::string, 16> foreground, background;
};

const ColourParts& PartsOf(ColourDepth depth) {
  // The depth's numeric value is the index, so the enumerators must stay within 0 to 3.
  static const std::array<ColourParts, 4> tables = [] {
    std::array<ColourParts, 4> t;
    for (const ColourDepth d : {ColourDepth::TrueColour, ColourDepth::Palette256, ColourDepth::Ansi16,
                                ColourDepth::Monochrome})
      for (std::uint8_t c = 0; c < 16; ++c) {
        t[static_cast<std::size_t>(d)].foreground[c] = ColourPart(true, c, d);
        t[static_cast<std::size_t>(d)].background[c] = ColourPart(false, c, d);
      }
    return t;
  }();
  return tables[static_cast<std::size_t>(depth)];
}

// The parameters go straight into the output after `start`, where the
// sequence's introducer stands; the first needs no separator.
class Parameters {
 public:
  Parameters(std::string& out, std::size_t start) : out_(out), start_(start) {}
  void Add(std::string_view part) {
    // Monochrome colours are empty strings; a separator written for one would leave an empty
    // parameter, which SGR reads as 0, a reset.
    if (part.empty()) return;
    if (out_.size() != start_) out_ += ';';
    out_ += part;
  }
  bool Empty() const { return out_.size() == start_; }

 private:
  std::string& out_;
  std::size_t start_;
};

// Everything `to` sets, from the state after SGR 0.
void AddFullParts(Parameters& parts, const Pen& to, const ColourParts& colours) {
  if (to.terminalDefault) return;
  if (to.bold) parts.Add("1");
  if (to.underline) parts.Add("4");
  if (to.reverse) parts.Add("7");
  parts.Add(colours.foreground[to.foreground & 15]);
  parts.Add(colours.background[to.background & 15]);
}

}  // namespace

void AppendPenChange(std::string& out, const std::optional<Pen>& from, const Pen& to, ColourDepth depth) {
  if (from && *from == to) return;
  const std::size_t introducer = out.size();
  out += "\x1b[";
  Parameters parts(out, out.size());
  const ColourParts& colours = PartsOf(depth);
  // Returning to the terminal's own colours also needs the reset. From an unknown state at Ansi16,
  // a plain pen of 15 on 0 gives ESC [ 0;97;40 m.
  if (!from || (!from->terminalDefault && to.terminalDefault)) {
    parts.Add("0");
    AddFullParts(parts, to, colours);
  } else if (from->terminalDefault) {
    // The terminal's default look is already the state after SGR 0, so no reset is sent.
    AddFullParts(parts, to, colours);
  } else {
    if (from->bold != to.bold) parts.Add(to.bold ? "1" : "22");
    if (from->underline != to.underline) parts.Add(to.underline ? "4" : "24");
    if (from->reverse != to.reverse) parts.Add(to.reverse ? "7" : "27");
    if (from->foreground != to.foreground) parts.Add(colours.foreground[to.foreground & 15]);
    if (from->background != to.background) parts.Add(colours.background[to.background & 15]);
  }
  if (parts.Empty()) {
    // At Monochrome a colour-only change adds nothing, and a bare ESC [ m would reset the bold,
    // underline and reverse still in force.
    out.resize(introducer);
    return;
  }
  out += 'm';
}

std::string PenChange(const std::optional<Pen>& from, const Pen& to, ColourDepth depth) {
  std::string out;
  AppendPenChange(out, from, to, depth);
  return out;
}

}  // namespace slidaroo
