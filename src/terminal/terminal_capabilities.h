// What the terminal on standard input and output can do, from TERM, COLORTERM,
// NO_COLOR and the terminfo entry of TERM: whether there is a terminal to draw
// on at all, and the colour depth (monochrome included).
#pragma once

#include <optional>
#include <string>

#include "console/cell_look.h"
#include "terminal/cursor_shape.h"

namespace slidaroo {

// The three variables that describe the terminal; nothing else of the
// environment is read.
struct TerminalEnvironment {
  std::optional<std::string> term;
  std::optional<std::string> colorTerm;
  std::optional<std::string> noColor;
};

struct TerminalFacts {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  // The "colors" number of TERM's terminfo entry; nothing when TERM is unset
  // or has no entry. Negative when the entry gives no number.
  std::optional<int> terminfoColours;
};

struct TerminalCapabilities {
  // Standard output is a terminal that takes escape sequences; otherwise the
  // output is plain lines.
  bool drawing = false;
  // Standard output is a terminal, but TERM says "dumb".
  bool dumb = false;
  // Standard input and output are both that terminal: raw keys, full screen.
  bool interactive = false;
  ColourDepth depth = ColourDepth::Ansi16;
  // From the terminfo entry: a repeat of the last glyph ("rep"), and an erase
  // of cells in the current background ("ech" with "bce").
  bool repeatGlyph = false;
  bool eraseInColour = false;
  // The terminfo entry gives 8 to 255 colours and COLORTERM is unset: a
  // full-screen run asks the terminal whether it shows more. Never on the
  // Linux console, which shows 16 colours and takes neither question.
  bool askColours = false;
  // The PC's cursor shape and the terminal's own back (both empty when the
  // terminal cannot show the shape).
  CursorShapes cursor;
};

// The rules: TERM=dumb is no terminal; NO_COLOR (non-empty) or fewer than 8
// terminfo colours is monochrome; COLORTERM truecolor or 24bit is 24-bit
// colour; 256 terminfo colours is the 256-colour palette; anything else,
// an unset or unknown TERM included, is 16 ANSI colours; the colours are asked
// for only where a known entry gives fewer than 256.
TerminalCapabilities ClassifyTerminal(const TerminalEnvironment& environment, const TerminalFacts& facts);

// The environment of this process.
TerminalEnvironment ReadTerminalEnvironment();

// Classifies the terminal on these descriptors; loads TERM's terminfo entry
// when the output is a terminal (the key strings are read from it later).
TerminalCapabilities ProbeTerminal(const TerminalEnvironment& environment, int inputFd, int outputFd);

// What a terminal of this description can do, as ProbeTerminal finds it when
// standard input and output are that terminal: the colour depth, and the
// repeat and erase of TERM's terminfo entry. The entry is loaded for the
// question only; what the running terminal is known to be stays as it was.
TerminalCapabilities DescribeTerminal(const TerminalEnvironment& environment);

// True once ProbeTerminal has loaded a terminfo entry (for the key strings).
bool TerminfoLoaded();

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const TerminalSize&) const = default;
};

// The size of the terminal on this descriptor, from the kernel; nothing when
// the kernel does not know it (0 x 0, as on a serial line). The terminfo
// entry's size is a default, not this terminal's, and is not taken.
std::optional<TerminalSize> QueryTerminalSize(int fd);

}  // namespace slidaroo
