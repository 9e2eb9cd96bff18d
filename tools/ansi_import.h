// Terminal text with ANSI colour sequences, as `tmux capture-pane -e -p`
// writes it, turned into the cells of a screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "screen_file.h"

namespace slidekit {

enum class TextEncoding { Utf8, CodePage437 };

struct ImportResult {
  Image image{};          // blanks in light grey on black where the text has none
  int replaced = 0;       // characters without a code page 437 glyph, now "?"
  std::string error;      // "line 3: ..." when the text cannot be a screen
};

// Up to 25 lines of up to 80 columns (blank columns or rows past that are
// dropped). Understood: SGR colours and renditions (16 colours, 256 colours
// and 24-bit colours, each taken to the nearest PC colour; bold brightens;
// reverse; blink), cursor forward (CSI n C), erase to the line's end (CSI K),
// tabs, carriage returns; OSC strings are passed over. A character drawn two
// columns wide stands for two cells ("?" and a blank); combining marks and
// other zero-width characters add nothing. Any other control byte or sequence
// is an error, and so is broken UTF-8.
ImportResult ImportAnsiText(std::span<const std::uint8_t> text, TextEncoding encoding);

}  // namespace slidekit
