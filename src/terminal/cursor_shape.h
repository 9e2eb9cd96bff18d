// The PC's cursor on a terminal: a blinking underline where the terminal can
// show one (its terminfo entry has Ss, or it is an xterm, rxvt-unicode or
// mlterm, whose entries lack it), set when the run starts to draw the whole screen and handed back in
// the terminal's default shape (Se) at every end, a stop included.
#pragma once

#include <optional>
#include <string>

namespace slidaroo {

struct CursorShapes {
  std::string pcCursor;      // a blinking underline; empty: the shape stays
  std::string userCursor;    // the terminal's default shape back
};

// DECSCUSR (ESC [ Ps SP q): 3 is a blinking underline, 0 the default.
inline constexpr char kBlinkingUnderline[] = "\x1b[3 q";
inline constexpr char kDefaultCursorShape[] = "\x1b[0 q";

// From TERM and the entry's Ss already given the parameter 3 (nullopt: no
// Ss) and Se (nullopt: no Se).
CursorShapes ChooseCursorShapes(const std::optional<std::string>& term, const std::optional<std::string>& underline,
                                const std::optional<std::string>& reset);

}  // namespace slidaroo
