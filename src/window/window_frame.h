// The window's picture of the adapter: video memory drawn into 640 x 400
// pixels (720 x 400 in nine-dot cells) with the built-in VGA font in the exact palette (or as a monochrome
// adapter shows it), blinking cells in the phase given, and the cursor as the
// PC's: a blinking underline, two scan lines at the foot of its cell.
#pragma once

#include <vector>

#include "console/bit_set.h"
#include "console/pc_palette.h"
#include "console/screen_pixels.h"
#include "console/video_memory.h"

namespace slidaroo {

// The cursor's scan lines in its cell, top first.
inline constexpr int kCursorFirstScanLine = kGlyphHeight - 2;
inline constexpr int kCursorScanLines = 2;

struct FrameState {
  bool mono = false;
  bool blinkVisible = true;  // blinking cells and the cursor in their visible phase
  Cursor cursor;             // the adapter's cursor; column 81 stands at column 80
  int cellWidth = kGlyphWidth;  // 8, or 9 dots a cell (ScreenPixelWidth of it the frame's width)
};

// 640 x 400 pixels (or 720 x 400), row by row, top first.
using FramePixels = std::vector<Rgb>;

// Draws the frame into `pixels` (resized to its width x 400 as needed).
void DrawFrame(const VideoMemory& video, const FrameState& state, const FontGlyphs& font, FramePixels& pixels);

// The cells of one row from the first to the last that is marked.
struct CellSpan {
  int row = 0;
  int first = 0;
  int last = 0;
  bool operator==(const CellSpan&) const = default;
};

// The span of each row that has marked cells (index row * 80 + column), top
// first.
std::vector<CellSpan> SpansOf(const BitSet<kScreenCells>& cells);

// Draws only these cells of the frame (index row * 80 + column), the rest of
// `pixels` as it was; a frame of another size is drawn whole.
void DrawFrameCells(const VideoMemory& video, const FrameState& state, const FontGlyphs& font,
                    const BitSet<kScreenCells>& cells, FramePixels& pixels);

}  // namespace slidaroo
