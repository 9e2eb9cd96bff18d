/*
 * Turns video memory into an array of colours, either the whole screen or only the marked cells.
 * Both ways draw the cells first and the cursor last, because the cursor overwrites pixels of the
 * cell it stands on. The partial way builds on what `pixels` already holds and falls back to the
 * whole drawing when the size does not match. SpansOf reduces marks of the same kind to one column
 * range per row.
 */
#include "window/window_frame.h"

#include <algorithm>
#include <cstddef>

#include "console/cell_look.h"

namespace slidaroo {

namespace {

ColourDepth DepthOf(const FrameState& state) {
  return state.mono ? ColourDepth::Monochrome : ColourDepth::TrueColour;
}

// The cursor in the foreground colour of the cell it stands on, as the
// adapter draws it; only in the visible phase.
void DrawCursor(const VideoMemory& video, const FrameState& state, FramePixels& pixels) {
  if (!state.blinkVisible) return;
  // Clamped before the step to base 0: column 81 gives index 79, so the fill below stays inside
  // the frame.
  const int row = std::clamp(state.cursor.row, 1, kScreenRows) - 1;
  const int column = std::clamp(state.cursor.column, 1, kScreenColumns) - 1;
  const CellLook look = LookOf(video.Character(row, column), video.Attribute(row, column), DepthOf(state), true);
  const Rgb colour = ColoursOfLook(look, state.mono).foreground;
  const auto width = static_cast<std::size_t>(ScreenPixelWidth(state.cellWidth));
  for (int line = 0; line < kCursorScanLines; ++line) {
    // For row 24 the two lines are 24 * 16 + 14 = 398 and 399, the last of the frame.
    const std::size_t y = static_cast<std::size_t>(row * kGlyphHeight + kCursorFirstScanLine + line);
    const std::size_t x = static_cast<std::size_t>(column * state.cellWidth);
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * width + x), state.cellWidth, colour);
  }
}

std::size_t FramePixelCount(const FrameState& state) {
  return static_cast<std::size_t>(ScreenPixelWidth(state.cellWidth)) * kScreenPixelHeight;
}

}  // namespace

std::vector<CellSpan> SpansOf(const BitSet<kScreenCells>& cells) {
  // Only the marked cells are visited, a word of marks at a time: a blink
  // edge marks a few dozen cells of the 2,000.
  std::vector<CellSpan> spans;
  cells.ForEachSet([&](std::size_t i) {
    const int row = static_cast<int>(i) / kScreenColumns, column = static_cast<int>(i) % kScreenColumns;
    // Relies on the marks coming in rising order: cells 85, 90 and 165 give {1, 5, 10} and {2, 5,
    // 5}. Unmarked cells between two marks fall inside the span.
    if (spans.empty() || spans.back().row != row)
      spans.push_back({row, column, column});
    else
      spans.back().last = column;
  });
  return spans;
}

void DrawFrame(const VideoMemory& video, const FrameState& state, const FontGlyphs& font, FramePixels& pixels) {
  pixels.resize(FramePixelCount(state));
  DrawScreenPixels(video.bytes, font, state.mono, state.blinkVisible, pixels.data(), ScreenPixelWidth(state.cellWidth),
                   state.cellWidth);
  DrawCursor(video, state, pixels);
}

void DrawFrameCells(const VideoMemory& video, const FrameState& state, const FontGlyphs& font,
                    const BitSet<kScreenCells>& cells, FramePixels& pixels) {
  // An empty buffer, or one for another cell width, has no old cells worth keeping, so the marks
  // are ignored.
  if (pixels.size() != FramePixelCount(state)) {
    DrawFrame(video, state, font, pixels);
    return;
  }
  cells.ForEachSet([&](std::size_t i) {
    const int row = static_cast<int>(i) / kScreenColumns, column = static_cast<int>(i) % kScreenColumns;
    const CellLook look = LookOf(video.Character(row, column), video.Attribute(row, column), DepthOf(state),
                                 state.blinkVisible);
    const int width = ScreenPixelWidth(state.cellWidth);
    DrawCellPixels(font, look, state.mono,
                   pixels.data() + static_cast<std::ptrdiff_t>(row * kGlyphHeight * width + column * state.cellWidth),
                   width, state.cellWidth);
  });
  const int cursorRow = std::clamp(state.cursor.row, 1, kScreenRows) - 1;
  const int cursorColumn = std::clamp(state.cursor.column, 1, kScreenColumns) - 1;
  // Redrawing this cell has wiped the underline, so it is put back. When the cursor moves, the
  // cell it left must be marked too, or its old underline stays.
  if (cells.test(static_cast<std::size_t>(cursorRow * kScreenColumns + cursorColumn))) DrawCursor(video, state, pixels);
}

}  // namespace slidaroo
