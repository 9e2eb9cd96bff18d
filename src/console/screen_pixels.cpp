/*
 * Paints text cells as pixels into the caller's buffer, keeping no state between calls.
 * DrawScreenPixels derives each cell's look for the colour depth and blink phase, and
 * DrawCellPixels turns it into two colours and writes every dot, background included, so old
 * pixels need no clearing.
 */
#include "console/screen_pixels.h"

#include <cstddef>

namespace slidaroo {

namespace {

constexpr Rgb kMonoNormal{0xAA, 0xAA, 0xAA};
constexpr Rgb kMonoBright{0xFF, 0xFF, 0xFF};
constexpr Rgb kMonoBlack{0x00, 0x00, 0x00};

}  // namespace

CellColours ColoursOfLook(const CellLook& look, bool mono) {
  if (!mono) return {kPcPalette[look.pen.foreground & 15], kPcPalette[look.pen.background & 7]};
  // Reverse is tested before bold, so a cell with both shows black on light grey.
  if (look.pen.reverse) return {kMonoBlack, kMonoNormal};
  return {look.pen.bold ? kMonoBright : kMonoNormal, kMonoBlack};
}

void DrawCellPixels(const FontGlyphs& font, const CellLook& look, bool mono, Rgb* topLeft, int stride,
                    int cellWidth) {
  const CellColours colours = ColoursOfLook(look, mono);
  const GlyphRows& rows = font[look.glyph];
  // Mask of the leftmost dot: 0x80 for 8 dots, 0x100 for 9.
  const int left = 1 << (cellWidth - 1);
  for (int dy = 0; dy < kGlyphHeight; ++dy) {
    const int glyphBits = look.pen.underline && dy == kUnderlineScanLine ? 0xFF : rows[static_cast<std::size_t>(dy)];
    const int bits = CellScanLine(look.glyph, glyphBits, cellWidth);
    Rgb* line = topLeft + static_cast<std::ptrdiff_t>(dy) * stride;
    for (int dx = 0; dx < cellWidth; ++dx) line[dx] = (bits & (left >> dx)) ? colours.foreground : colours.background;
  }
}

void DrawScreenPixels(std::span<const std::uint8_t, kVideoBytes> cells, const FontGlyphs& font, bool mono,
                      bool blinkVisible, Rgb* topLeft, int stride, int cellWidth) {
  const ColourDepth depth = mono ? ColourDepth::Monochrome : ColourDepth::TrueColour;
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::size_t at = VideoMemory::Offset(row, column);
      const CellLook look = LookOf(cells[at], cells[at + 1], depth, blinkVisible);
      // At stride 640 and 8 dots, row 1, column 2 starts 1 * 16 * 640 + 2 * 8 = 10256 pixels in.
      DrawCellPixels(font, look, mono, topLeft + static_cast<std::ptrdiff_t>(row) * kGlyphHeight * stride + column * cellWidth,
                     stride, cellWidth);
    }
}

}  // namespace slidaroo
