// The screen as pixels, as the PC's VGA adapter shows it in text mode: each
// cell 8 x 16 pixels, its glyph in the foreground over the background in the
// exact palette, or the attributes as a monochrome adapter shows them. The
// pictures of the companion tool and the window back end both draw this way.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "console/cell_look.h"
#include "console/pc_palette.h"
#include "console/video_memory.h"

namespace slidaroo {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;
inline constexpr int kScreenPixelWidth = kScreenColumns * kGlyphWidth;   // 640
inline constexpr int kScreenPixelHeight = kScreenRows * kGlyphHeight;    // 400

// The pixel rows of one glyph, top first; bit 7 is the left pixel.
using GlyphRows = std::array<std::uint8_t, kGlyphHeight>;
// A glyph for each of the 256 bytes of code page 437.
using FontGlyphs = std::array<GlyphRows, 256>;

// The scan line a monochrome adapter underlines with, near the cell's foot.
inline constexpr int kUnderlineScanLine = kGlyphHeight - 2;

struct CellColours {
  Rgb foreground;
  Rgb background;
  bool operator==(const CellColours&) const = default;
};

// The colours a cell's look shows in: the PC colours, or on a monochrome
// display light grey or white (bright) on black, and black on light grey for
// reverse video.
CellColours ColoursOfLook(const CellLook& look, bool mono);

// Draws one cell with its top-left pixel at `topLeft`, in rows of `stride`
// pixels.
void DrawCellPixels(const FontGlyphs& font, const CellLook& look, bool mono, Rgb* topLeft, int stride);

// Draws 25 rows of 80 cells (4000 bytes in the layout of video memory) with
// the screen's top-left pixel at `topLeft`, in rows of `stride` pixels;
// blinking cells in the phase given.
void DrawScreenPixels(std::span<const std::uint8_t, kVideoBytes> cells, const FontGlyphs& font, bool mono,
                      bool blinkVisible, Rgb* topLeft, int stride);

}  // namespace slidaroo
