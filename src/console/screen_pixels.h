// The screen as pixels, as the PC's VGA adapter shows it in text mode: each
// cell 8 x 16 pixels (or 9 x 16, as the VGA's own text mode shows it), its
// glyph in the foreground over the background in the exact palette, or the
// attributes as a monochrome adapter shows them. The pictures of the
// companion tool and the window back end both draw this way.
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

// How many dots wide a cell is drawn: the font's 8, or the 9 of the VGA's
// text mode (720 x 400), whose ninth column is the background except for the
// line-drawing glyphs 0xC0-0xDF, which repeat their eighth so that lines join.
inline constexpr int kNineDotCellWidth = 9;
constexpr int ScreenPixelWidth(int cellWidth) { return kScreenColumns * cellWidth; }
constexpr bool RepeatsEighthDot(std::uint8_t glyph) { return glyph >= 0xC0 && glyph <= 0xDF; }
// One scan line of a cell as `cellWidth` dots, the leftmost the highest bit,
// from the glyph's 8 (bit 7 the left one).
constexpr int CellScanLine(std::uint8_t glyph, int bits, int cellWidth) {
  if (cellWidth == kGlyphWidth) return bits;
  return bits << 1 | (RepeatsEighthDot(glyph) ? bits & 1 : 0);
}

struct CellColours {
  Rgb foreground;
  Rgb background;
  bool operator==(const CellColours&) const = default;
};

// The colours a cell's look shows in: the PC colours, or on a monochrome
// display light grey or white (bright) on black, and black on light grey for
// reverse video.
CellColours ColoursOfLook(const CellLook& look, bool mono);

// Draws one cell, `cellWidth` (8 or 9) dots wide, with its top-left pixel at
// `topLeft`, in rows of `stride` pixels.
void DrawCellPixels(const FontGlyphs& font, const CellLook& look, bool mono, Rgb* topLeft, int stride,
                    int cellWidth = kGlyphWidth);

// Draws 25 rows of 80 cells (4000 bytes in the layout of video memory) with
// the screen's top-left pixel at `topLeft`, in rows of `stride` pixels;
// blinking cells in the phase given; each cell `cellWidth` (8 or 9) dots wide.
void DrawScreenPixels(std::span<const std::uint8_t, kVideoBytes> cells, const FontGlyphs& font, bool mono,
                      bool blinkVisible, Rgb* topLeft, int stride, int cellWidth = kGlyphWidth);

}  // namespace slidaroo
