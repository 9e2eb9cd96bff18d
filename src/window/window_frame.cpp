#include "window/window_frame.h"

#include <algorithm>
#include <array>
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
  const int row = std::clamp(state.cursor.row, 1, kScreenRows) - 1;
  const int column = std::clamp(state.cursor.column, 1, kScreenColumns) - 1;
  const CellLook look = LookOf(video.Character(row, column), video.Attribute(row, column), DepthOf(state), true);
  const Rgb colour = ColoursOfLook(look, state.mono).foreground;
  for (int line = 0; line < kCursorScanLines; ++line) {
    const std::size_t y = static_cast<std::size_t>(row * kGlyphHeight + kCursorFirstScanLine + line);
    const std::size_t x = static_cast<std::size_t>(column * kGlyphWidth);
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * kScreenPixelWidth + x), kGlyphWidth, colour);
  }
}

constexpr std::size_t kFramePixels = static_cast<std::size_t>(kScreenPixelWidth) * kScreenPixelHeight;

// The cells of each row, as a mask: a row with none marked is passed over
// with a few word operations instead of 80 tests.
const std::array<std::bitset<kScreenCells>, kScreenRows>& RowMasks() {
  static const auto masks = [] {
    std::array<std::bitset<kScreenCells>, kScreenRows> m;
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c) m[static_cast<std::size_t>(r)].set(static_cast<std::size_t>(r * kScreenColumns + c));
    return m;
  }();
  return masks;
}

}  // namespace

std::vector<CellSpan> SpansOf(const std::bitset<kScreenCells>& cells) {
  std::vector<CellSpan> spans;
  if (cells.none()) return spans;
  for (int r = 0; r < kScreenRows; ++r) {
    if ((cells & RowMasks()[static_cast<std::size_t>(r)]).none()) continue;
    CellSpan span{r, -1, -1};
    for (int c = 0; c < kScreenColumns; ++c)
      if (cells.test(static_cast<std::size_t>(r * kScreenColumns + c))) {
        if (span.first < 0) span.first = c;
        span.last = c;
      }
    spans.push_back(span);
  }
  return spans;
}

void DrawFrame(const VideoMemory& video, const FrameState& state, const FontGlyphs& font, FramePixels& pixels) {
  pixels.resize(kFramePixels);
  DrawScreenPixels(video.bytes, font, state.mono, state.blinkVisible, pixels.data(), kScreenPixelWidth);
  DrawCursor(video, state, pixels);
}

void DrawFrameCells(const VideoMemory& video, const FrameState& state, const FontGlyphs& font,
                    const std::bitset<kScreenCells>& cells, FramePixels& pixels) {
  if (pixels.size() != kFramePixels) {
    DrawFrame(video, state, font, pixels);
    return;
  }
  for (const CellSpan& span : SpansOf(cells))
    for (int column = span.first; column <= span.last; ++column) {
      const int row = span.row;
      if (!cells.test(static_cast<std::size_t>(row * kScreenColumns + column))) continue;
      const CellLook look = LookOf(video.Character(row, column), video.Attribute(row, column), DepthOf(state),
                                   state.blinkVisible);
      DrawCellPixels(font, look, state.mono,
                     pixels.data() + static_cast<std::ptrdiff_t>(row * kGlyphHeight * kScreenPixelWidth + column * kGlyphWidth),
                     kScreenPixelWidth);
    }
  const int cursorRow = std::clamp(state.cursor.row, 1, kScreenRows) - 1;
  const int cursorColumn = std::clamp(state.cursor.column, 1, kScreenColumns) - 1;
  if (cells.test(static_cast<std::size_t>(cursorRow * kScreenColumns + cursorColumn))) DrawCursor(video, state, pixels);
}

}  // namespace slidaroo
