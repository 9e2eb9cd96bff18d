/*
 * Copies a rectangle of the frame into window memory, enlarging it by repeating pixels. The source
 * is first limited to the frame, then its enlarged form to the window, and only that clipped area
 * is written and returned. Colour values pass through a two-entry cache that carries over from row
 * to row. Each frame row is converted once and then copied to the window rows below it.
 */
#include "window/window_scaling.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "console/screen_pixels.h"

namespace slidaroo {

PixelRect ScaleIntoWindow(const FramePixels& frame, PixelRect source, const ImagePlacement& place,
                          const WindowPixels& window, const WindowColourValue& valueOf) {
  const int scale = std::max(1, place.scale);
  const int frameWidth = place.width / scale;
  source.x = std::clamp(source.x, 0, frameWidth);
  source.y = std::clamp(source.y, 0, kScreenPixelHeight);
  source.width = std::clamp(source.width, 0, frameWidth - source.x);
  source.height = std::clamp(source.height, 0, kScreenPixelHeight - source.y);
  // With place.x = -10 and scale 2, a source from column 0 starts at x0 = 0, which makes
  // firstColumn 5.
  const int x0 = std::max(0, place.x + source.x * scale);
  const int x1 = std::min(window.width, place.x + (source.x + source.width) * scale);
  const int y0 = std::max(0, place.y + source.y * scale);
  const int y1 = std::min(window.height, place.y + (source.y + source.height) * scale);
  // Must come before frame[0] is read below: an empty or too short frame ends here.
  if (x0 >= x1 || y0 >= y1 || frameWidth <= 0 || frame.size() < static_cast<std::size_t>(frameWidth) * kScreenPixelHeight)
    return {};
  const int bytes = std::clamp(window.bytesPerPixel, 1, 4);
  const std::size_t rowBytes = static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(bytes);
  // The frame's columns that reach the window, each written `scale` times
  // (fewer at a clipped edge).
  const int firstColumn = (x0 - place.x) / scale, lastColumn = (x1 - 1 - place.x) / scale;
  // The last two colours and their values: a text cell alternates between
  // its foreground and its background.
  Rgb last = frame[0], before = last;
  std::uint32_t value = valueOf(last), valueBefore = value;
  // The pixel size is a template argument, so each memcpy in the inner loop has a length fixed at
  // compile time.
  const auto drawRow = [&]<int kBytes>(const Rgb* from, std::uint8_t* to) {
    for (int column = firstColumn; column <= lastColumn; ++column) {
      const Rgb colour = from[column];
      // The swap alone is enough when the colour is the older of the two. Otherwise the older
      // entry, now in `last`, is replaced and the colour just used survives in `before`.
      if (!(colour == last)) {
        std::swap(last, before);
        std::swap(value, valueBefore);
        if (!(colour == last)) last = colour, value = valueOf(colour);
      }
      const int left = std::max(x0, place.x + column * scale), right = std::min(x1, place.x + (column + 1) * scale);
      for (int x = left; x < right; ++x, to += kBytes) std::memcpy(to, &value, kBytes);
    }
  };
  const std::uint8_t* drawnRow = nullptr;
  int drawnFrameRow = -1;
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* const to = window.pixels + static_cast<std::ptrdiff_t>(y) * window.pitch +
                             static_cast<std::ptrdiff_t>(x0) * bytes;
    // Never negative, as y0 is not above place.y, so the division rounds down.
    const int frameRow = (y - place.y) / scale;
    // The further lines of one frame row are copies of its first.
    if (frameRow == drawnFrameRow) {
      // Every window row starts at the same x0, so the bytes line up with those of the row drawn
      // before.
      std::memcpy(to, drawnRow, rowBytes);
      continue;
    }
    const Rgb* const from = frame.data() + static_cast<std::ptrdiff_t>(frameRow) * frameWidth;
    switch (bytes) {
      case 4: drawRow.operator()<4>(from, to); break;
      case 3: drawRow.operator()<3>(from, to); break;
      case 2: drawRow.operator()<2>(from, to); break;
      default: drawRow.operator()<1>(from, to); break;
    }
    drawnRow = to;
    drawnFrameRow = frameRow;
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace slidaroo
