// A screen as terminal text: UTF-8 glyphs, with the colour sequences of the
// player's own renderer, or plain.
#pragma once

#include <optional>
#include <string>

#include "terminal/colour_sequences.h"
#include "kit/screen_file.h"

namespace slidekit {

// 25 lines of 80 cells. With a depth, every cell is drawn in its colours (or,
// at the monochrome depth, its video effects), blinking cells with SGR 5, and
// each line ends in the terminal's default rendition. Without one, plain text:
// glyphs only, blanks at the end of a line left out.
std::string ScreenAsText(const Image& image, std::optional<slidaroo::ColourDepth> depth);

}  // namespace slidekit
