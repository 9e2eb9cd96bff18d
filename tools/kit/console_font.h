// A Linux console font (PSF 1 or 2, plain or gzip-compressed) read as the
// 256 glyphs of code page 437, each found through the font's Unicode table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/screen_pixels.h"

namespace slidekit {

using slidaroo::kGlyphHeight;
using slidaroo::kGlyphWidth;

struct CodePageFont {
  // The pixel rows of each byte's glyph, top first; bit 7 is the left pixel.
  slidaroo::FontGlyphs glyphs{};
  // Bytes whose character the font lacks (they draw blank).
  std::vector<std::uint8_t> missing;
};

// Pre: the bytes of a font file. Throws ToolError when they are not an 8 x 16
// font with a Unicode table.
CodePageFont ReadConsoleFont(std::span<const std::uint8_t> file);

// The font the pictures use unless told otherwise: console-data's VGA font.
std::string DefaultFontPath();

}  // namespace slidekit
